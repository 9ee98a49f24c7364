// Commands of later parts of the program that the company and partner screens call. Until
// the backend registers a command, its control is shown disabled with a hint instead of a
// button that can only fail; switch the entry on together with the command.

export const LATER_COMMANDS = {
  /** The central bank's rate; without it the ceiling cards use the built-in EUR rate. */
  fetch_bnr_rate: false,
  /** The ANAF authorisation and the company's certificates. */
  anaf_authorize: false,
  anaf_get_certificates: false,
  anaf_refresh_certificate: false,
  anaf_revoke_certificate: false,
  /** The partners' CSV import and the import wizard for other accounting programs. */
  import_contacts_csv: false,
  import_wave_c_commit: false,
} as const satisfies Record<string, boolean>;

export function available(command: keyof typeof LATER_COMMANDS): boolean {
  return LATER_COMMANDS[command];
}
