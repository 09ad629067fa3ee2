#!/usr/bin/env python3
"""A file system whose lookups never answer, as a share that hangs looks to
a program: the folder itself can be seen, but any name inside it waits.

    hung_share.py MOUNT READY RELEASE

Mounts at MOUNT (made if missing), writes READY once mounted, and serves
until the file RELEASE appears (or for at most 120 s); then it detaches the
mount, which ends every wait on it, and removes READY to say so. Exits 77 when no FUSE mount can be made
here (no /dev/fuse, or no right to mount). Needs no FUSE library: it speaks
the kernel's protocol on /dev/fuse itself.
"""
import ctypes
import errno
import os
import select
import struct
import sys
import time

FUSE_LOOKUP, FUSE_FORGET, FUSE_GETATTR, FUSE_INIT = 1, 2, 3, 26
FUSE_INTERRUPT, FUSE_DESTROY, FUSE_BATCH_FORGET = 36, 38, 42
NO_REPLY = {FUSE_FORGET, FUSE_INTERRUPT, FUSE_BATCH_FORGET}
IN_HEADER = struct.Struct("<IIQQIIII")  # len, opcode, unique, nodeid, uid, gid, pid, padding
OUT_HEADER = struct.Struct("<IiQ")      # len, error, unique


def reply(fd, unique, error=0, body=b""):
    os.write(fd, OUT_HEADER.pack(OUT_HEADER.size + len(body), error, unique) + body)


def root_attr():
    now = int(time.time())
    # fuse_attr_out: valid 1 s; fuse_attr of a folder that anyone may read.
    attr = struct.pack("<QQQQQQIIIIIIIIII", 1, 0, 0, now, now, now, 0, 0, 0, 0o40755, 2, 0, 0, 0, 4096, 0)
    return struct.pack("<QII", 1, 0, 0) + attr


def main():
    mount, ready, release = sys.argv[1:4]
    os.makedirs(mount, exist_ok=True)
    try:
        fd = os.open("/dev/fuse", os.O_RDWR)
    except OSError as e:
        print("no FUSE here: %s" % e, file=sys.stderr)
        return 77
    libc = ctypes.CDLL(None, use_errno=True)
    options = "fd=%d,rootmode=40000,user_id=%d,group_id=%d,allow_other" % (fd, os.getuid(), os.getgid())
    if libc.mount(b"hung", mount.encode(), b"fuse.hung", 0, options.encode()) != 0:
        print("cannot mount: %s" % os.strerror(ctypes.get_errno()), file=sys.stderr)
        return 77
    try:
        deadline = time.time() + 120
        said_ready = False
        while time.time() < deadline and not os.path.exists(release):
            if not select.select([fd], [], [], 0.1)[0]:
                continue
            try:
                request = os.read(fd, 1 << 20)
            except OSError as e:
                if e.errno in (errno.EINTR, errno.EAGAIN, errno.ENOENT):
                    continue
                raise
            length, opcode, unique, nodeid = IN_HEADER.unpack_from(request)[:4]
            if opcode == FUSE_INIT:
                major, minor = struct.unpack_from("<II", request, IN_HEADER.size)
                # 7.22's fuse_init_out: major, minor, readahead, flags, background, congestion, max_write.
                reply(fd, unique, body=struct.pack("<IIIIHHI", 7, min(minor, 22), 0, 0, 0, 0, 4096))
                if not said_ready:
                    open(ready, "w").close()
                    said_ready = True
            elif opcode == FUSE_GETATTR and nodeid == 1:
                reply(fd, unique, body=root_attr())
            elif opcode == FUSE_LOOKUP or opcode in NO_REPLY:
                pass  # never answered: the share hangs
            elif opcode == FUSE_DESTROY:
                break
            else:
                reply(fd, unique, error=-errno.ENOSYS)
    finally:
        libc.umount2(mount.encode(), 2)  # MNT_DETACH
        os.close(fd)  # aborts the requests still waiting
        if os.path.exists(ready):
            os.remove(ready)
    return 0


if __name__ == "__main__":
    sys.exit(main())
