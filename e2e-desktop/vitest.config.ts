import { defineConfig } from 'vitest/config';

// Desktop end-to-end tests: the real host under Xvfb, driven through
// WebKitWebDriver. Run through e2e-desktop/run.sh, which provides the display.
export default defineConfig({
  test: {
    include: ['e2e-desktop/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
