// The three lists: entries in insertion order, where the position is the
// value a Set button passes, and the fixed starting selections.
#include <gtest/gtest.h>

#include "ApplicationName.h"
#include "ListContents.h"

// Checks the entries and starting selection of each list, and the program name derived from a
// path, as plain function results without a window. Order matters as much as content, because an
// entry's position is the value that gets set.
TEST(ListContentsTest, ActiveListIsInactiveThenActiveWithActiveSelected) {
    const ListContents list = ActiveListContents();
    EXPECT_EQ(list.entries, (std::vector<std::wstring>{L"Inactive", L"Active"}));
    EXPECT_EQ(list.selection, 1);
}

TEST(ListContentsTest, ModeListIsSecondThenMinuteWithSecondSelected) {
    const ListContents list = ModeListContents();
    EXPECT_EQ(list.entries, (std::vector<std::wstring>{L"Second", L"Minute"}));
    EXPECT_EQ(list.selection, 0);
}

TEST(ListContentsTest, CounterListIsDisableThenEachCountAtItsOwnPosition) {
    const ListContents list = CounterListContents();
    // Must stop the test on a wrong size, because the loop below indexes up to 255.
    ASSERT_EQ(list.entries.size(), 256u);
    EXPECT_EQ(list.entries[0], L"Disable");
    // Text and position must agree, so choosing "12" yields position 12; only position 0 has a
    // word instead of its number.
    for (int count = 1; count <= 255; ++count) EXPECT_EQ(list.entries[count], std::to_wstring(count));
    EXPECT_EQ(list.entries[7], L"7");  // no leading zeros
    EXPECT_EQ(list.selection, 3);
    EXPECT_EQ(list.entries[list.selection], L"3");
}

namespace {

struct NameCase {
    const wchar_t *path;
    const wchar_t *name;
};

// Only the last extension goes, so "Board Watch.v2.exe" keeps ".v2". Either slash ends the folder
// part, and a dot in a folder name must not cut a file name that has no extension.
const NameCase kNames[] = {
    {L"C:\\Program Files\\Tarrow\\Tarrow_WDT_Utility.exe", L"Tarrow_WDT_Utility"},
    {L"Tarrow_WDT_Utility.exe", L"Tarrow_WDT_Utility"},
    {L"C:\\tools\\Board Watch.v2.exe", L"Board Watch.v2"},
    {L"\\\\server\\share\\watch.EXE", L"watch"},
    {L"C:/mixed/separators\\Utility.exe", L"Utility"},
    {L"C:\\dotted.folder\\NoExtension", L"NoExtension"},
    {L"\\\\?\\C:\\long\\path\\Tool.exe", L"Tool"},
};

}  // namespace

TEST(ApplicationNameTest, IsTheFileNameWithoutExtension) {
    for (const NameCase &c : kNames) EXPECT_EQ(ApplicationNameFromPath(c.path), c.name);
}
