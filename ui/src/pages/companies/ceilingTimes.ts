// How long a company's ceiling figures stay fresh.

export const FIVE_MINUTES = 5 * 60 * 1000;
