// The yes/no question: the page's own confirmation (the desktop host answers it later).
export function browserConfirm(question: string): Promise<boolean> {
  const ask = typeof window === 'undefined' ? undefined : window.confirm;
  return Promise.resolve(typeof ask === 'function' ? ask.call(window, question) : false);
}
