import { describe, expect, it, vi } from "vitest";
import { RATE_CONFIRM_TEXT, rateQuestion, sendConfirmingRate } from "./rateConfirm";

const question = `Cursul de schimb: 5.25 lei pentru 1 EUR se abate cu 5,5 % de la cursul BNR din 2026-03-10 (4.9771). ${RATE_CONFIRM_TEXT}`;
const asked = { kind: "Validation", message: `Date invalide: ${question}` };
const refused = {
  kind: "Validation",
  message:
    "Date invalide: Cursul de schimb: 49.77 lei pentru 1 EUR nu este un curs plauzibil — cursul BNR din 2026-03-10 este 4.9771, iar cursul unui document nu se abate de la el cu mai mult de 20 % (aici 900 %).",
};

describe("rateQuestion", () => {
  it("reads the backend's question about a rate and nothing else", () => {
    expect(rateQuestion(asked)).toBe(question);
    expect(rateQuestion(refused)).toBeNull();
    expect(rateQuestion({ kind: "Other", message: question })).toBeNull();
    expect(rateQuestion("invalid args `input`")).toBeNull();
    expect(rateQuestion(null)).toBeNull();
  });
});

describe("sendConfirmingRate", () => {
  it("sends once when the rate needs no question", async () => {
    const send = vi.fn(async (confirm: boolean) => ({ id: "f1", confirm }));
    const ask = vi.fn(async () => true);
    await expect(sendConfirmingRate(send, ask)).resolves.toEqual({ id: "f1", confirm: false });
    expect(send.mock.calls).toEqual([[false]]);
    expect(ask).not.toHaveBeenCalled();
  });

  it("asks the user and resends with the confirmation on a yes", async () => {
    const send = vi.fn(async (confirm: boolean) => {
      if (!confirm) throw asked;
      return { id: "f1" };
    });
    const ask = vi.fn(async () => true);
    await expect(sendConfirmingRate(send, ask)).resolves.toEqual({ id: "f1" });
    expect(ask).toHaveBeenCalledWith(question);
    expect(send.mock.calls).toEqual([[false], [true]]);
  });

  it("keeps the form without sending again on a no", async () => {
    const send = vi.fn(async () => {
      throw asked;
    });
    await expect(sendConfirmingRate(send, async () => false)).resolves.toBeNull();
    expect(send.mock.calls).toEqual([[false]]);
  });

  it("passes a refusal on without asking", async () => {
    const send = vi.fn(async () => {
      throw refused;
    });
    const ask = vi.fn(async () => true);
    await expect(sendConfirmingRate(send, ask)).rejects.toBe(refused);
    expect(ask).not.toHaveBeenCalled();
    expect(send).toHaveBeenCalledTimes(1);
  });

  it("passes on a failure of the confirmed call", async () => {
    const send = vi.fn(async (confirm: boolean) => {
      throw confirm ? refused : asked;
    });
    await expect(sendConfirmingRate(send, async () => true)).rejects.toBe(refused);
    expect(send.mock.calls).toEqual([[false], [true]]);
  });
});
