// Failures of the ZIP writer: a numeric code and a fixed message, shown to the
// user behind "Export failed: ".

export const ZIP_ERRORS = {
  10: 'date not in range 1980-2099',
  11: 'filename too long',
  12: 'duplicate file name',
  13: 'too many files for a ZIP archive (65534 at most)',
  14: 'archive too large for ZIP (4 GiB at most)',
} as const;

export type ZipErrorCode = keyof typeof ZIP_ERRORS;

export class ZipError extends Error {
  readonly code: ZipErrorCode;

  constructor(code: ZipErrorCode) {
    super(ZIP_ERRORS[code]);
    this.name = 'ZipError';
    this.code = code;
  }
}
