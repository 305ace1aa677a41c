// The two font family lists every card and map draws its text in.

export const sansStack = "-apple-system, BlinkMacSystemFont, 'Segoe UI', Arial, sans-serif";
export const monoStack = "ui-monospace, 'SF Mono', Menlo, Consolas, monospace";
