/*
 * Builds each list so that an entry's index is its value; the counter loop starts at 1 because
 * "Disable" fills index 0.
 */
#include "ListContents.h"

#include "CounterRange.h"

ListContents ActiveListContents() { return {{L"Inactive", L"Active"}, 1}; }

ListContents ModeListContents() { return {{L"Second", L"Minute"}, 0}; }

ListContents CounterListContents() {
    ListContents list{{L"Disable"}, 3};
    for (unsigned count = 1; count <= terms::kMaxCounter; ++count) list.entries.push_back(std::to_wstring(count));
    return list;
}
