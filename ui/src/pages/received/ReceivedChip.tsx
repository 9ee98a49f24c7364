import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Chip } from "../../components/parts";
import { knownReceived, RECEIVED_LOOK } from "./receivedLogic";

export function ReceivedChip({ status }: { status: string }) {
  const { t } = useTranslation();
  const known = knownReceived(status);
  const look = RECEIVED_LOOK[known];
  return (
    <Chip kind={look.kind}>
      <Icon name={look.icon} size={12} />
      <span data-testid="received-status">{t(`received.status.${known}`)}</span>
    </Chip>
  );
}
