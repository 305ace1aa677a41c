import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['frontend/**/*.test.ts'],
    environment: 'node',
    passWithNoTests: true,
    // Some tests run ffmpeg/ffprobe as child processes; on a busy 2-core
    // machine those take longer than Vitest's 5 s default.
    testTimeout: 30_000,
  },
});
