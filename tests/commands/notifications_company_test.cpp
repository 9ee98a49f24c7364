// The notifications a company's dashboard and notifications page list: those
// about its own documents and the installation's, never another company's.
#include <gtest/gtest.h>

#include <set>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/invoices.h"
#include "system/notifications.h"

namespace tavorin {
namespace {

std::multiset<std::string> titles(const Json& list) {
  std::multiset<std::string> out;
  for (const auto& n : list) out.insert(n["title"].get<std::string>());
  return out;
}

TEST(NotificationsOfACompany, EachCompanyListsItsOwnSpvMessagesBesideTheInstallationsOnes) {
  books::Books maker({.cui = "RO12345674", .name = "Fabrica SRL"});
  const std::string merchant = maker.company({.cui = "9999999994", .name = "Magazin SRL"});
  // Each company's supplier invoice comes through its own SPV inbox.
  maker.received().from("RO16341004", "Materii Prime SRL").line("Făină", "500.00").make();
  maker.received().of(merchant).from("RO18547290", "Angro Marfă SRL").line("Marfă", "8000.00").make();
  // A notice of no company, as the daily SPV pass writes one.
  notifications::insert_notification(maker.t.pool(), "spv_sync_stale", "SPV nesincronizat de peste 45 de zile",
                                     "Ultima sincronizare SPV reușită a fost acum 46 zile.", std::nullopt);

  const Json of_maker = maker.ok("list_notifications", {{"companyId", maker.co}});
  const Json of_merchant = maker.ok("list_notifications", {{"companyId", merchant}});
  EXPECT_EQ(titles(of_maker), (std::multiset<std::string>{"Factură primită de la Materii Prime SRL",
                                                          "SPV nesincronizat de peste 45 de zile"}))
      << of_maker;
  EXPECT_EQ(titles(of_merchant), (std::multiset<std::string>{"Factură primită de la Angro Marfă SRL",
                                                             "SPV nesincronizat de peste 45 de zile"}))
      << of_merchant;
  for (const auto& n : of_merchant) {
    if (n["notificationType"] == "SPV_MESSAGE") EXPECT_EQ(n["companyId"], merchant) << n;
    else EXPECT_TRUE(n["companyId"].is_null()) << n;
  }
  // The unread ones of a company alike; without a company, the installation's whole list.
  EXPECT_EQ(maker.ok("list_notifications", {{"companyId", merchant}, {"onlyUnread", true}}).size(), 2u);
  EXPECT_EQ(maker.ok("list_notifications", Json::object()).size(), 3u);
  EXPECT_EQ(maker.ok("list_notifications", {{"onlyUnread", false}, {"companyId", nullptr}}).size(), 3u);
  // A company that does not exist is refused, nothing listed.
  EXPECT_FALSE(maker.t.call("list_notifications", {{"companyId", "no-such-company"}}).ok);
}

}  // namespace
}  // namespace tavorin
