import { beforeEach, describe, expect, it, vi } from "vitest";

const calls = vi.hoisted(() => ({ invokeCommand: vi.fn() }));
vi.mock("../invoke", () => calls);

import { markAllNotificationsRead, unreadNotificationsQuery } from "./notifications";

beforeEach(() => {
  calls.invokeCommand.mockReset();
  calls.invokeCommand.mockResolvedValue(0);
});

describe("the active company's unread notifications", () => {
  it.each([
    ["the active company", "c1", { companyId: "c1" }],
    ["no company chosen yet", null, { companyId: null }],
  ])("the badge's count and mark all read ask for %s", async (_case, companyId, args) => {
    const query = unreadNotificationsQuery(companyId);
    await query.queryFn();
    expect(calls.invokeCommand).toHaveBeenLastCalledWith("unread_notification_count", args);
    await markAllNotificationsRead(companyId);
    expect(calls.invokeCommand).toHaveBeenLastCalledWith("mark_all_notifications_read", args);
  });

  it("each company's count is kept under its own key, so switching company asks again", () => {
    expect(unreadNotificationsQuery("c1").queryKey).not.toEqual(unreadNotificationsQuery("c2").queryKey);
    expect(unreadNotificationsQuery("c1").queryKey.slice(0, 2)).toEqual(["notifications", "unreadCount"]);
  });
});
