// Binding the provider: ready, missing, driver closed, incomplete; loads and
// unloads kept balanced; the version query needs no provider.
#include <algorithm>
#include <vector>

#include "LibraryFixture.h"

using namespace testsupport;

namespace {

// Lambdas without captures convert to plain function pointers, which gives all the operations one
// signature to loop over. Their arguments are all in range, so a -1 speaks of the provider or
// driver and can't be confused with the -2 for a bad value.
int (*const kNoArgumentOperations[])(testsupport::WdtLibrary &) = {
    [](testsupport::WdtLibrary &w) { return w.Get_Active(); },
    [](testsupport::WdtLibrary &w) { return w.Set_Active(1); },
    [](testsupport::WdtLibrary &w) { return w.Get_Count_Mode(); },
    [](testsupport::WdtLibrary &w) { return w.Set_Count_Mode(0); },
    [](testsupport::WdtLibrary &w) { return w.Get_Counter(); },
    [](testsupport::WdtLibrary &w) { return w.Set_Counter(10); },
    [](testsupport::WdtLibrary &w) { return w.Set_Trigger(); },
    [](testsupport::WdtLibrary &w) { return w.Get_Status(); },
    [](testsupport::WdtLibrary &w) { return w.Set_Status_Clear(); },
};

// Library_Initial with `planted` as the current directory and first on PATH,
// where the standard search would look.
int InitialFromPlantedSearchPath(testsupport::WdtLibrary &wdt, const testsupport::CaseFolder &planted) {
    wchar_t previousDirectory[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previousDirectory);
    // 32767 characters is the limit for an environment variable. Static, because 64 KB is a lot to
    // put on the stack.
    static wchar_t previousPath[32767];
    GetEnvironmentVariableW(L"PATH", previousPath, 32767);
    // No library result is -100, so a failed set-up can't pass for a refusal. PATH has not been
    // changed yet, so there is nothing to restore.
    if (!SetCurrentDirectoryW(planted.Path().c_str())) return -100;
    SetEnvironmentVariableW(L"PATH", (planted.Path() + L";" + previousPath).c_str());
    const int result = wdt.Library_Initial();
    // Both settings belong to the whole process. They are put back before the result is returned,
    // so a failing check in the caller can't leave them changed for later cases.
    SetCurrentDirectoryW(previousDirectory);
    SetEnvironmentVariableW(L"PATH", previousPath);
    return result;
}

}  // namespace

TEST_F(LibraryTest, InitialTwiceLoadsOnce) {
    Prepare();
    EXPECT_EQ(1, wdt->Library_Initial());
    // The second call finds the provider bound and must not take another reference, or a single
    // Release would no longer unload it.
    EXPECT_EQ(1, wdt->Library_Initial());
    EXPECT_EQ(1u, board->GetCounters().loads);
    EXPECT_TRUE(ProviderLoaded());
    EXPECT_TRUE(Trace().empty());
}

// Nothing has been bound yet, so Release has nothing to free and must not load the provider just
// to let it go.
TEST_F(LibraryTest, ReleaseWithoutAnyCallReturnsZero) {
    Prepare();
    EXPECT_EQ(0, wdt->Library_Release());
    EXPECT_EQ(0u, board->GetCounters().loads);
    EXPECT_FALSE(ProviderLoaded());
}

TEST_F(LibraryTest, ReleaseUnloadsAndTheNextReadLoadsAgain) {
    Prepare();
    SetWatchdog(kCounterRegister, 42);
    ASSERT_EQ(1, wdt->Library_Initial());
    // Any value but zero counts as success here; the exact number is left open.
    EXPECT_NE(0, wdt->Library_Release());
    EXPECT_FALSE(ProviderLoaded());
    EXPECT_EQ(1u, board->GetCounters().freeLibraryUnloads);
    EXPECT_EQ(0, wdt->Library_Release()) << "a second release has nothing to unload";

    // No Library_Initial comes before this read: after a Release the operation has to bind the
    // provider again itself, hence two loads in all.
    EXPECT_EQ(42, wdt->Get_Counter());
    EXPECT_TRUE(ProviderLoaded());
    EXPECT_EQ(2u, board->GetCounters().loads);
}

TEST_F(LibraryTest, OperationsLoadTheProviderOnDemand) {
    Prepare();
    SetWatchdog(kActiveRegister, kActiveBit);
    // The first operation loads the provider, and the write that follows uses the same binding, so
    // the count stays at one.
    EXPECT_EQ(1, wdt->Get_Active());
    EXPECT_EQ(1u, board->GetCounters().loads);
    EXPECT_EQ(1, wdt->Set_Counter(7));
    EXPECT_EQ(1u, board->GetCounters().loads);
    EXPECT_EQ(7, Watchdog(kCounterRegister));
}

TEST_F(LibraryTest, NoProviderFailsEverythingWithoutTouchingPorts) {
    Prepare(WithoutProvider);
    EXPECT_EQ(0, wdt->Library_Initial());
    for (auto operation : kNoArgumentOperations) EXPECT_EQ(-1, operation(*wdt));
    // The failed attempts must leave nothing behind, so there is nothing to release.
    EXPECT_EQ(0, wdt->Library_Release());
    EXPECT_EQ(0u, board->GetCounters().traceTotal);
}

TEST_F(LibraryTest, ClosedDriverFailsAndKeepsLoadsBalanced) {
    Prepare();
    // The provider's file is there and loads, but it reports its driver as not open.
    board->SetDriverOpen(false);
    EXPECT_EQ(0, wdt->Library_Initial());
    for (auto operation : kNoArgumentOperations) EXPECT_EQ(-1, operation(*wdt));
    EXPECT_EQ(0, wdt->Library_Initial());
    EXPECT_TRUE(Trace().empty());
    EXPECT_TRUE(ProviderLoaded()) << "kept for Release to unload";

    // Eleven attempts have failed by now, two Library_Initial and nine operations. If each had
    // kept a reference of its own, one Release would not be enough.
    EXPECT_NE(0, wdt->Library_Release());
    EXPECT_FALSE(ProviderLoaded()) << "one Release after many failed attempts unloads it";
    const simboard::Counters counters = board->GetCounters();
    EXPECT_EQ(counters.loads, counters.freeLibraryUnloads);
}

TEST_F(LibraryTest, EachCallTriesAgainFromTheStart) {
    Prepare();
    board->SetDriverOpen(false);
    // The failure must not be remembered: the same library object reads the counter as soon as the
    // driver is open.
    EXPECT_EQ(-1, wdt->Get_Counter());
    board->SetDriverOpen(true);
    SetWatchdog(kCounterRegister, 9);
    EXPECT_EQ(9, wdt->Get_Counter());

    // Windows doesn't delete the file of a loaded module, so the provider has to be released
    // first.
    EXPECT_NE(0, wdt->Library_Release());
    ASSERT_TRUE(DeleteFileW(folder->File(testsupport::kProviderFileName).c_str()));
    EXPECT_EQ(-1, wdt->Get_Counter());
    folder->CopyProvider();
    EXPECT_EQ(9, wdt->Get_Counter()) << "a provider installed later is found";
}

TEST_F(LibraryTest, ProviderLackingAnEntryPointIsRefusedAndUnloaded) {
    Prepare(WithoutProvider);
    // This provider exports Out32 and Inp32 but not IsInpOutDriverOpen.
    const std::wstring incomplete = testsupport::BinFolder() + L"..\\incomplete-provider\\" +
                                    testsupport::kProviderFileName;
    ASSERT_TRUE(CopyFileW(incomplete.c_str(), folder->File(testsupport::kProviderFileName).c_str(), FALSE));
    EXPECT_EQ(0, wdt->Library_Initial());
    EXPECT_EQ(-1, wdt->Get_Status());
    // Unlike a provider with a closed driver, which stays loaded until Release, this one is let go
    // at once, and Release below returns 0.
    EXPECT_FALSE(ProviderLoaded());
    EXPECT_EQ(0, wdt->Library_Release());
}

TEST_F(LibraryTest, VersionIsOneZeroWithoutProvider) {
    Prepare(WithoutProvider);
    // The minor version starts at 7 so that the 0 written to it can be told from an untouched
    // variable.
    int major = 0, minor = 7;
    wdt->Get_DLL_Version(&major, &minor);
    EXPECT_EQ(1, major);
    EXPECT_EQ(0, minor);

    major = minor = 55;
    // With either pointer null, the other variable isn't written either: both keep their 55.
    wdt->Get_DLL_Version(nullptr, &minor);
    wdt->Get_DLL_Version(&major, nullptr);
    wdt->Get_DLL_Version(nullptr, nullptr);
    EXPECT_EQ(55, major);
    EXPECT_EQ(55, minor);
}

TEST_F(LibraryTest, VersionTouchesNoPortAndLoadsNothing) {
    Prepare();
    int major = 0, minor = 0;
    wdt->Get_DLL_Version(&major, &minor);
    // The provider is available in this case, so the zero shows that the query doesn't ask for it.
    EXPECT_EQ(0u, board->GetCounters().loads);
    EXPECT_TRUE(Trace().empty());
}

// The standard search would also try the current directory and PATH.
TEST_F(LibraryTest, ProviderIsLoadedOnlyFromTrustedFolders) {
    Prepare(WithoutProvider);
    testsupport::CaseFolder planted(L"planted");
    planted.CopyProvider();
    const int fromPlantedFolder = InitialFromPlantedSearchPath(*wdt, planted);

    EXPECT_EQ(0, fromPlantedFolder);
    EXPECT_EQ(0u, board->GetCounters().loads);
    // Asked by full path, so that a provider loaded from elsewhere could not be mistaken for the
    // planted one.
    EXPECT_EQ(nullptr, GetModuleHandleW(planted.File(testsupport::kProviderFileName).c_str()));

    // The same library object now succeeds, which shows that only the provider's place was the
    // reason for the refusal.
    folder->CopyProvider();  // beside the library itself: trusted
    EXPECT_EQ(1, wdt->Library_Initial());
}

// The provider's own imports may not come from the current directory or
// PATH either: a provider whose helper module lies only there is refused.
TEST_F(LibraryTest, ProviderDependenciesComeOnlyFromTrustedFolders) {
    Prepare(WithoutProvider);
    const std::wstring built = testsupport::BinFolder() + L"..\\dependent-provider\\";
    const std::wstring helper = L"tarrow_provider_helper.dll";
    // The provider lies where it may be loaded from; only its helper is out of place, so a refusal
    // can only come from the import.
    ASSERT_TRUE(CopyFileW((built + testsupport::kProviderFileName).c_str(),
                          folder->File(testsupport::kProviderFileName).c_str(), FALSE));
    testsupport::CaseFolder planted(L"planted-helper");
    ASSERT_TRUE(CopyFileW((built + helper).c_str(), planted.File(helper).c_str(), FALSE));
    const int withPlantedHelper = InitialFromPlantedSearchPath(*wdt, planted);

    EXPECT_EQ(0, withPlantedHelper);
    EXPECT_EQ(nullptr, GetModuleHandleW(planted.File(helper).c_str()));

    ASSERT_TRUE(CopyFileW((built + helper).c_str(), folder->File(helper).c_str(), FALSE));
    EXPECT_EQ(1, wdt->Library_Initial()) << "beside the provider, the helper is found";
}

// Loaded and unloaded by FreeLibrary over and over, the library leaves no
// handle behind. GetProcessHandleCount says nothing under Wine, but handles
// take the lowest free slots: a block of probe handles reaches as high
// before the cycles as after them only when the table did not grow.
TEST_F(LibraryTest, LoadAndUnloadCyclesLeaveNoHandleBehind) {
    Prepare();
    SetWatchdog(kCounterRegister, 33);
    const std::wstring path = folder->File(testsupport::kLibraryFileName);
    wdt.reset();  // the fixture's reference would keep the module loaded
    // One full round: load the library, let the read bind the provider, unload the provider, then
    // let the destructor drop the library.
    const auto cycle = [&path] {
        testsupport::WdtLibrary library(path);
        const int counter = library.Get_Counter();
        library.Library_Release();
        return counter;
    };
    const auto highestProbe = [] {
        std::vector<HANDLE> block(2000);
        // All 2000 handles stay open together, which makes them fill the free low slots and reach
        // past them. Closing each at once would hand out the same slot again and again.
        for (HANDLE &handle : block) handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        uintptr_t highest = 0;
        for (HANDLE handle : block) {
            highest = std::max(highest, reinterpret_cast<uintptr_t>(handle));
            CloseHandle(handle);
        }
        return highest;
    };
    // Warm-up rounds, so that one-time allocations fall before the first measurement.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(33, cycle());  // whatever the loader keeps for itself
    ASSERT_EQ(nullptr, GetModuleHandleW(path.c_str())) << "the library stays loaded: nothing to show";
    const uintptr_t before = highestProbe();
    const int kCycles = 1000;
    int wrong = 0;
    // Failures are counted rather than asserted, so a fault in every round gives one message
    // instead of a thousand.
    for (int i = 0; i < kCycles; ++i) wrong += cycle() != 33;
    EXPECT_EQ(0, wrong);
    const uintptr_t after = highestProbe();
    // Handle values go up in steps of four, so a difference of 40 means about ten handles.
    EXPECT_EQ(before, after) << "handles left open: about " << (after - before) / 4;
    const simboard::Counters counters = board->GetCounters();
    // The ten warm-up rounds count too: 1010 loads, each matched by an unload.
    EXPECT_EQ(static_cast<uint32_t>(kCycles + 10), counters.loads);
    EXPECT_EQ(counters.loads, counters.freeLibraryUnloads);
}
