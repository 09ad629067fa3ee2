"""The verdict of a checker run against a package or a source with a fault
put in on purpose: every complaint the fault should cause must be among what
the checker said. Shared by the checkers' own fault tests."""


def expect_complaints(shown, problems, complaints):
    """Prints ok or FAIL for one broken variant; returns 1 for FAIL, else 0."""
    if isinstance(complaints, str):
        complaints = (complaints,)
    missing = [c for c in complaints if not any(c in problem for problem in problems)]
    if missing:
        print(f"FAIL: {shown}: no complaint containing {missing}; got {problems}")
        return 1
    print(f"ok: {shown}")
    return 0
