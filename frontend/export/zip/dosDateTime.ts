import { ZipError } from './zipError';

/** A local date and time in the 16-bit MS-DOS form of ZIP headers. */
export interface DosDateTime {
  /** hours << 11 | minutes << 5 | seconds / 2 */
  time: number;
  /** (year - 1980) << 9 | month << 5 | day */
  date: number;
}

/** Converts a clock reading in local time; fails with code 10 outside 1980-2099. */
export function dosDateTime(when: Date): DosDateTime {
  const year = when.getFullYear();
  // An invalid Date gives NaN, which fails this test too.
  if (!(year >= 1980 && year <= 2099)) throw new ZipError(10);
  return {
    time: (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >>> 1),
    date: ((year - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate(),
  };
}
