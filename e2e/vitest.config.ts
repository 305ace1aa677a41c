import { defineConfig } from 'vitest/config';

// Browser tests: one Vite dev server for the whole run (started in
// globalSetup), Debian's Chromium driven by playwright-core in each file.
export default defineConfig({
  test: {
    include: ['e2e/**/*.test.ts'],
    environment: 'node',
    passWithNoTests: true,
    globalSetup: ['e2e/globalSetup.ts'],
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
