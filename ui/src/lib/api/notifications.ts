// The in-app notifications: listed, counted, marked read and deleted.

import { command } from "./entry";

export type Notification = {
  id: string;
  notificationType: string;
  title: string;
  body: string;
  data: string | null;
  isRead: boolean;
  readAt?: number | null;
  osNotificationShown?: boolean;
  createdAt: number;
  /** The company whose documents it is about; null for the installation's own. */
  companyId?: string | null;
};

export const notifications = {
  /** With a company: those about it and the installation's, none about another company. */
  list: command("list_notifications(onlyUnread=false, companyId?)").as<(onlyUnread?: boolean, companyId?: string) => Notification[]>(),
  /** With a company: its own unread and the installation's, as its badge counts them. */
  unreadCount: command("unread_notification_count(companyId?)").as<(companyId?: string) => number>(),
  markRead: command("mark_notification_read(id)").as<(id: string) => null>(),
  /** With a company: those its page lists; another company's stay unread. */
  markAllRead: command("mark_all_notifications_read(companyId?)").as<(companyId?: string) => null>(),
  deleteOne: command("delete_notification(id)").as<(id: string) => null>(),
  /** How many read notifications were deleted. */
  deleteAllRead: command("delete_all_read_notifications").as<() => number>(),
} as const;
