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

// The badge's unread count and "mark all read" of a company's page: its own
// notifications and the installation's; another company's are neither counted
// nor marked. Without a company, the whole installation's, as before.
TEST(NotificationsOfACompany, UnreadCountAndMarkAllReadKeepToTheCompanyAndTheInstallation) {
  books::Books maker({.cui = "RO12345674", .name = "Fabrica SRL"});
  const std::string merchant = maker.company({.cui = "9999999994", .name = "Magazin SRL"});
  maker.received().from("RO16341004", "Materii Prime SRL").line("Făină", "500.00").make();
  maker.received().of(merchant).from("RO18547290", "Angro Marfă SRL").line("Marfă", "8000.00").make();
  maker.received().of(merchant).from("RO16341004", "Materii Prime SRL").line("Zahăr", "300.00").make();
  notifications::insert_notification(maker.t.pool(), "spv_sync_stale", "SPV nesincronizat de peste 45 de zile",
                                     "Ultima sincronizare SPV reușită a fost acum 46 zile.", std::nullopt);

  struct Counts {
    std::int64_t of_maker, of_merchant, whole;
    bool operator==(const Counts&) const = default;
  };
  auto counts = [&] {
    return Counts{maker.ok("unread_notification_count", {{"companyId", maker.co}}).get<std::int64_t>(),
                  maker.ok("unread_notification_count", {{"companyId", merchant}}).get<std::int64_t>(),
                  maker.ok("unread_notification_count", Json::object()).get<std::int64_t>()};
  };
  auto show = [](const Counts& c) {
    return std::to_string(c.of_maker) + "/" + std::to_string(c.of_merchant) + "/" + std::to_string(c.whole);
  };
  // Fabrica: its invoice and the notice; Magazin: its two and the notice; all four.
  EXPECT_EQ(show(counts()), show({2, 3, 4}));
  EXPECT_EQ(maker.ok("unread_notification_count", {{"companyId", nullptr}}), 4);

  // A company that does not exist is refused and marks nothing.
  EXPECT_FALSE(maker.t.call("unread_notification_count", {{"companyId", "no-such-company"}}).ok);
  EXPECT_FALSE(maker.t.call("mark_all_notifications_read", {{"companyId", "no-such-company"}}).ok);
  EXPECT_EQ(show(counts()), show({2, 3, 4}));

  // "Mark all read" on Fabrica's page: its invoice and the installation's notice;
  // Magazin's two messages stay unread on its badge and in its unread list.
  maker.ok("mark_all_notifications_read", {{"companyId", maker.co}});
  EXPECT_EQ(show(counts()), show({0, 2, 2}));
  const Json merchant_unread = maker.ok("list_notifications", {{"companyId", merchant}, {"onlyUnread", true}});
  EXPECT_EQ(titles(merchant_unread), (std::multiset<std::string>{"Factură primită de la Angro Marfă SRL",
                                                                 "Factură primită de la Materii Prime SRL"}))
      << merchant_unread;
  for (const auto& n : maker.ok("list_notifications", {{"companyId", maker.co}})) {
    EXPECT_EQ(n["isRead"], true) << n;
    EXPECT_FALSE(n["readAt"].is_null()) << n;
  }

  // Without a company, the whole installation is marked, as before.
  maker.ok("mark_all_notifications_read", Json::object());
  EXPECT_EQ(show(counts()), show({0, 0, 0}));
}

}  // namespace
}  // namespace tavorin
