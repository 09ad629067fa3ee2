// The three selection lists: entries in insertion order and the position
// selected at start. The position is the value a Set button passes on.
#pragma once

#include <string>
#include <vector>

struct ListContents {
    std::vector<std::wstring> entries;
    int selection;
};

ListContents ActiveListContents();   // "Inactive", "Active"; "Active" selected
ListContents ModeListContents();     // "Second", "Minute"; "Second" selected
ListContents CounterListContents();  // "Disable", "1" ... "255"; "3" selected
