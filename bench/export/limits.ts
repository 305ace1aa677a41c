// Measures the memory limits that bound an MP4 export in Chromium and in the
// desktop host's WebKitGTK: run through bench/export/run.sh limits.
import { launchApp } from '../../e2e-desktop/desktopApp';
import { withBenchPage } from '../browserPage';
import { memoryProbe } from './probe';

const only = process.argv[2];
const chromium = only === 'webkit' ? 'skipped' : await withBenchPage(async (page) => page.evaluate(`(async () => { ${memoryProbe}; return probeMemory([1, 2, 3, 4, 4.01, 6, 8, 12, 16], [1.5, 2.1, 4.2]); })()`));
console.log('Chromium', JSON.stringify(chromium, null, 1));
const app = await launchApp();
try {
  await app.driver.manage().setTimeouts({ script: 600_000 });
  // WebKit fills every new buffer with zeros at once: fewer and smaller probes keep the machine usable.
  const webkit = await app.run(`${memoryProbe}; return await probeMemory([2, 4, 4.01, 6], []);`);
  console.log('WebKitGTK', JSON.stringify(webkit, null, 1));
} finally {
  await app.quit();
}
