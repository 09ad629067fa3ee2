#include "ListContents.h"

namespace {
const int kHighestCount = 255;
}

ListContents ActiveListContents() { return {{L"Inactive", L"Active"}, 1}; }

ListContents ModeListContents() { return {{L"Second", L"Minute"}, 0}; }

ListContents CounterListContents() {
    ListContents list{{L"Disable"}, 3};
    for (int count = 1; count <= kHighestCount; ++count) list.entries.push_back(std::to_wstring(count));
    return list;
}
