// The product groups of the active company: listed by name, added and removed here.

import { useMutation } from "@tanstack/react-query";
import { Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { DataTable, type Column } from "../../components/kit";
import { Card, dimText } from "../../components/parts";
import { useProductGroups, useProductGroupsRefresh } from "../../lib/queries/products";

export function ProductGroupsCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refreshGroups = useProductGroupsRefresh(companyId);
  const groups = useProductGroups(companyId);
  const [name, setName] = useState("");
  const reload = () => void refreshGroups();
  const failed = (error: unknown) => notify.error(errorText(error, t("products.accountMapping.saveError")));

  const create = useMutation({
    mutationFn: (text: string) => api.productGroups.create(companyId, { name: text }),
    onSuccess: () => {
      notify.success(t("products.groups.added"));
      setName("");
      reload();
    },
    onError: failed,
  });
  const remove = useMutation({
    mutationFn: (id: string) => api.productGroups.delete(id, companyId),
    onSuccess: () => {
      notify.success(t("products.groups.deleted"));
      reload();
    },
    onError: failed,
  });

  const trimmed = name.trim();
  const add = () => {
    if (trimmed !== "" && !create.isPending) create.mutate(trimmed);
  };
  const list = groups.data ?? [];
  const columns: Column<(typeof list)[number]>[] = [
    { key: "name", header: t("products.groups.title"), cell: (g) => g.name },
    {
      key: "delete",
      header: "",
      className: "w-[1px]",
      cell: (g) => (
        <button
          type="button"
          className="icon-btn small text-(--danger)"
          title={t("products.groups.deleteConfirm", { name: g.name })}
          aria-label={t("products.groups.deleteConfirm", { name: g.name })}
          disabled={remove.isPending}
          onClick={() => remove.mutate(g.id)}
        >
          <Trash2 size={14} strokeWidth={1.75} aria-hidden="true" />
        </button>
      ),
    },
  ];

  return (
    <Card title={t("products.groups.title")} testId="product-groups-card">
      {groups.isPending ? (
        <p className={dimText}>…</p>
      ) : list.length === 0 ? (
        <p className={`${dimText} px-0 py-2`}>{t("products.groups.empty")}</p>
      ) : (
        <DataTable rows={list} columns={columns} rowKey={(g) => g.id} rowTestId={() => "group-row"} noHead />
      )}
      <div className="mt-2.5 gap-2 flex">
        <input
          className="input"
          value={name}
          placeholder={t("products.groups.namePlaceholder")}
          aria-label={t("products.groups.namePlaceholder")}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              add();
            }
          }}
        />
        <button type="button" className="btn shrink-0" disabled={create.isPending || trimmed === ""} onClick={add}>
          <Plus size={14} strokeWidth={1.75} aria-hidden="true" /> {t("products.groups.add")}
        </button>
      </div>
    </Card>
  );
}
