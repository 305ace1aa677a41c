import { describe, expect, it } from 'vitest';
import { exportMP4 } from './exportMP4';
import { fakePlatform, loggedRequest } from './testing/fakePlatform';

describe('a clip the H.264 encoder refuses', () => {
  it.each([
    ['within every level: the machine is named', 7680, 4320, 25, 'H.264 encoding is not supported at 7680×4320@25 on this machine.'],
    ['past the largest frame', 16384, 16384, 25,
      'H.264 encoding is not supported at 16384×16384@25: 1048576 macroblocks per frame, more than H.264 allows '
      + '(largest 139264 macroblocks of 16 × 16 px, such as 8192 × 4352 px).'],
    ['one row past 8192 × 4352', 8192, 4368, 25, expect.stringContaining(': 139776 macroblocks per frame, more than H.264 allows')],
    ['past the rate at a size every level allows', 7680, 4320, 50,
      'H.264 encoding is not supported at 7680×4320@50: 6480000 macroblocks per second, more than H.264 allows '
      + '(largest 4177920). Export at a lower frame rate or a smaller size.'],
  ])('%s', async (_, width, height, fps, message) => {
    const { platform, log } = fakePlatform({ videoSupported: false });
    const failure = await exportMP4(loggedRequest(log, { width, height, fps, duration: 1 }), undefined, platform).catch((e: Error) => e.message);
    expect(failure).toEqual(message);
    expect(log.draws).toEqual([]);
  });
});
