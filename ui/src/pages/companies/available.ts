// The company and partner screens read the list of later commands from the shared one.
export { available, LATER_COMMANDS } from "../../lib/later";
