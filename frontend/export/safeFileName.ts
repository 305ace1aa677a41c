// The one sanitiser every user text passes before it becomes part of a file name.

/**
 * "card" for an empty text; otherwise each run of characters other than
 * ASCII letters, digits, "_" and "-" becomes one "_". Case is kept; no
 * trimming, no length limit. The result is printable ASCII, as the host
 * requires of the name it offers in its save dialog.
 */
export function safeFileName(text: string | null | undefined): string {
  if (!text) return 'card';
  return text.replace(/[^A-Za-z0-9_-]+/g, '_');
}
