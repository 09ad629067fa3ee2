// The built program as a file: a Windows GUI program, with dialog template
// 102 as the operator's window needs it. Read from the file, not the window,
// so the layout is checked in dialog units.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "CaseFolder.h"
#include "Narrow.h"

namespace {

using testsupport::Narrow;

// Checks the built executable by reading its bytes, without running it. One test reads the DOS and
// NT headers for machine and subsystem; the other maps the file as data, finds the dialog resource
// and parses it into a DialogTemplate. TemplateReader walks the resource strictly forward, so
// ReadTemplate has to take every field in stored order, even those it drops. The parsed controls
// are then compared one by one with kControls.
std::wstring ProgramPath() { return testsupport::BinFolder() + L"Tarrow_WDT_Utility.exe"; }

// Reads a DLGTEMPLATEEX: fixed fields, then variable-length strings or
// ordinals, each item aligned to a DWORD.
class TemplateReader {
public:
    // Keeps only a pointer, with no length and no ownership: the data must stay mapped while
    // reading, and nothing stops a read past its end.
    explicit TemplateReader(const BYTE *data) : m_at(data) {}
    WORD Word() { return Take<WORD>(); }
    DWORD Dword() { return Take<DWORD>(); }
    short Short() { return Take<short>(); }
    BYTE Byte() { return Take<BYTE>(); }
    std::wstring String() {
        std::wstring text;
        // The terminating zero is consumed as well, which leaves the reader on the next field.
        for (WORD c = Word(); c != 0; c = Word()) text += static_cast<wchar_t>(c);
        return text;
    }
    // A class or title: a string, or 0xFFFF and an ordinal shown as "#n".
    std::wstring StringOrOrdinal() {
        // The first word decides the form: 0 is an empty string, 0xFFFF announces an ordinal, so
        // 0xFFFF followed by 128 gives "#128", and anything else is already the first character.
        const WORD first = Word();
        if (first == 0) return std::wstring();
        if (first == 0xFFFF) return L"#" + std::to_wstring(Word());
        std::wstring text(1, static_cast<wchar_t>(first));
        return text + String();
    }
    // Aligns the address itself, not an offset from the start, which relies on the template
    // beginning on a DWORD boundary. An address ending in 2 moves on two bytes; an aligned one
    // stays.
    void AlignToDword() {
        while (reinterpret_cast<uintptr_t>(m_at) % 4) ++m_at;
    }
    void Skip(size_t bytes) { m_at += bytes; }

private:
    template <class T>
    T Take() {
        T value;
        // Copied rather than read through a cast pointer, because fields need not be aligned for
        // their type, for example after the two single bytes in the font block.
        memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    const BYTE *m_at;
};

struct Control {
    std::wstring kind;  // class ordinal: #128 button, #129 edit, #130 static, #133 combo box
    std::wstring text;
    int id;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

struct DialogTemplate {
    DWORD style, exStyle;
    short x, y, cx, cy;
    std::wstring menu, windowClass, caption, font;
    WORD pointSize;
    std::vector<Control> controls;
};

// Returns copies of everything, so the result outlives the mapped image. The two header checks do
// not stop the parsing; they only record a failure.
DialogTemplate ReadTemplate(const BYTE *data) {
    TemplateReader r(data);
    DialogTemplate t;
    EXPECT_EQ(r.Word(), 1);       // version
    EXPECT_EQ(r.Word(), 0xFFFF);  // extended template
    r.Dword();                    // help id
    t.exStyle = r.Dword();
    t.style = r.Dword();
    const WORD items = r.Word();
    t.x = r.Short();
    t.y = r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    t.menu = r.StringOrOrdinal();
    t.windowClass = r.StringOrOrdinal();
    t.caption = r.String();
    // The font block, from here to the typeface name, is stored only when the style has
    // DS_SETFONT. Without that flag all later reads would be shifted.
    t.pointSize = r.Word();
    r.Word();  // weight
    r.Byte();  // italic
    r.Byte();  // charset
    t.font = r.String();
    for (WORD i = 0; i < items; ++i) {
        // Each item starts on a DWORD boundary, but the strings before it can end on any WORD.
        r.AlignToDword();
        Control c;
        r.Dword();  // help id
        c.exStyle = r.Dword();
        c.style = r.Dword();
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        c.id = static_cast<int>(r.Dword());
        c.kind = r.StringOrOrdinal();
        c.text = r.StringOrOrdinal();
        // The inner call reads the byte count and moves past it first, then Skip jumps over that
        // many bytes. A count of 0 skips nothing.
        r.Skip(r.Word());  // creation data
        t.controls.push_back(c);
    }
    return t;
}

// Window class ordinals in the "#n" form that StringOrOrdinal returns, so kinds compare as plain
// text.
const wchar_t kButton[] = L"#128";
const wchar_t kEdit[] = L"#129";
const wchar_t kStatic[] = L"#130";
const wchar_t kComboBox[] = L"#133";

struct ExpectedControl {
    const wchar_t *kind;
    int id;
    const wchar_t *text;
    short x, y, cx, cy;
};

// In this order, which is also the tab order. The identifiers are written
// out rather than taken from resource.h: this is the one check that the
// numbers themselves stay as they are.
const ExpectedControl kControls[] = {
    {kStatic, -1, L"Active :", 13, 10, 26, 8},   {kStatic, -1, L"Mode :", 17, 28, 23, 8},
    {kStatic, -1, L"Counter :", 7, 47, 32, 8},   {kStatic, -1, L"Status :", 13, 65, 26, 8},
    {kEdit, 1000, L"", 43, 7, 40, 14},           {kEdit, 1001, L"", 43, 25, 40, 14},
    {kEdit, 1002, L"", 43, 44, 40, 14},          {kEdit, 1003, L"", 43, 62, 40, 14},
    {kComboBox, 1004, L"", 89, 7, 48, 50},       {kComboBox, 1005, L"", 89, 25, 48, 50},
    {kComboBox, 1006, L"", 89, 44, 48, 150},     {kButton, 1007, L"Trigger", 89, 62, 50, 14},
    {kButton, 1008, L"Set", 143, 7, 50, 14},     {kButton, 1009, L"Set", 143, 25, 50, 14},
    {kButton, 1010, L"Set", 143, 44, 50, 14},    {kButton, 1011, L"Clear", 143, 62, 50, 14},
    {kEdit, 1012, L"", 7, 83, 186, 14},
};

}  // namespace

TEST(ProgramImageTest, IsAWindowsGuiProgram) {
    std::ifstream file(ProgramPath().c_str(), std::ios::binary);
    ASSERT_TRUE(file);
    IMAGE_DOS_HEADER dos = {};
    file.read(reinterpret_cast<char *>(&dos), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    IMAGE_NT_HEADERS64 nt = {};
    // The NT headers have no fixed place; the DOS header holds their offset in the file.
    file.seekg(dos.e_lfanew);
    file.read(reinterpret_cast<char *>(&nt), sizeof nt);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST(ProgramImageTest, MainDialogTemplate) {
    // Mapped as data only, so no code runs and the program's own DLLs need not be found.
    HMODULE image = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(image);
    HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(102), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    ASSERT_TRUE(resource);
    // The pointer leads into the mapped image and needs no release of its own, but it is valid
    // only until FreeLibrary, so the template is parsed completely first.
    const DialogTemplate t = ReadTemplate(static_cast<const BYTE *>(LockResource(LoadResource(image, resource))));
    FreeLibrary(image);

    EXPECT_EQ(t.caption, L"Tarrow_WDT_Utility");
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 200);
    EXPECT_EQ(t.cy, 105);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.font, L"MS Shell Dlg");
    EXPECT_EQ(t.menu, L"");
    EXPECT_EQ(t.windowClass, L"");  // the standard dialog class
    // Compares the whole style, so an extra flag fails just as a missing one does.
    EXPECT_EQ(t.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                          DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(t.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW));

    const size_t expectedCount = sizeof kControls / sizeof kControls[0];
    // Stops on a wrong count, since the loop indexes both lists with the same i.
    ASSERT_EQ(t.controls.size(), expectedCount);
    for (size_t i = 0; i < expectedCount; ++i) {
        const ExpectedControl &want = kControls[i];
        const Control &got = t.controls[i];
        SCOPED_TRACE(testing::Message() << "control " << i << " \"" << Narrow(want.text) << "\" id " << want.id);
        EXPECT_EQ(got.kind, want.kind);
        // The template stores a 32-bit identifier. Cutting it to 16 bits makes both 0xFFFF and
        // 0xFFFFFFFF come out as the -1 used for the labels.
        EXPECT_EQ(static_cast<short>(got.id), want.id);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        // WS_DISABLED is in the mask but not in the expected value, so a control that starts
        // disabled fails.
        EXPECT_EQ(got.style & (WS_CHILD | WS_VISIBLE | WS_DISABLED), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
        EXPECT_EQ(got.exStyle, 0u);

        // As a wstring it compares by content; two bare wchar_t pointers would compare by address.
        const std::wstring kind = want.kind;
        if (kind == kStatic) {
            EXPECT_EQ(got.style & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT));
            EXPECT_FALSE(got.style & WS_TABSTOP);
        } else if (kind == kEdit) {
            // Bordered, tab stop, scrolling sideways; single-line and not read-only.
            EXPECT_EQ(got.style & (WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
                      static_cast<DWORD>(WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL));
            EXPECT_FALSE(got.style & (ES_READONLY | ES_MULTILINE));
        } else if (kind == kComboBox) {
            // The combo type is a number in the low two bits, not a set of flags: CBS_DROPDOWN is
            // 2 and CBS_DROPDOWNLIST is 3. Testing a single bit would accept both, yet only the
            // first lets the user type into the field.
            EXPECT_EQ(got.style & 3u, static_cast<DWORD>(CBS_DROPDOWN));
            EXPECT_EQ(got.style & (CBS_SORT | WS_VSCROLL | WS_TABSTOP),
                      static_cast<DWORD>(CBS_SORT | WS_VSCROLL | WS_TABSTOP));
        } else if (kind == kButton) {
            // The button type is also a number under a mask: BS_PUSHBUTTON is 0 and
            // BS_DEFPUSHBUTTON is 1, so only an equality check can tell them apart.
            EXPECT_EQ(got.style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON)) << "no default push button";
            EXPECT_TRUE(got.style & WS_TABSTOP);
        }
    }
}
