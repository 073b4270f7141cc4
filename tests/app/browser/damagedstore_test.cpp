// SPDX-License-Identifier: Apache-2.0
// A store a disk damaged: the browser says so in its status line, and
// where to look, rather than a bare error of SQLite's.
#include "browserfixture.h"

#include "storefixture.h"

namespace {

class DamagedStore : public BrowserFixture
{
};

TEST_F(DamagedStore, TheStatusLineSaysTheStoreIsDamaged)
{
    std::vector<calls::CallRecord> calls;
    for (int i = 0; i < 2000; ++i) {
        calls::CallRecord call = callAt("2026-12-14T09:00:00Z", 1 + i % 60, "1155501234", "2000");
        call.seizure += calls::seconds(i);
        calls.push_back(call);
    }
    addAll(calls, "Matriz");
    calls::test::damagePage(storeFile());
    openBrowser();
    waitForList();
    EXPECT_EQ(status(), QString::fromUtf8("Não foi possível ler as chamadas: o banco de chamadas "
                                          "está danificado (database disk image is malformed); "
                                          "verifique-o com e1calls --check e restaure uma cópia "
                                          "de segurança"));
}

} // namespace
