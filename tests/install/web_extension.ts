// Starts an installed program through WebKitWebDriver and checks that it found
// its web process extension below its own prefix: the page then has the
// shared frame channel that live NDI frames take.
import { launchApp } from '../../e2e-desktop/desktopApp';

const binary = process.argv[2];
if (!binary) throw new Error('usage: web_extension.ts PROGRAM');
const app = await launchApp({ binary });
try {
  await app.driver.wait(async () => (await app.driver.executeScript('return document.readyState')) === 'complete', 15_000);
  const found = await app.driver.executeScript('return typeof (window.barsmith && window.barsmith.sendFrame);');
  console.log(`window.barsmith.sendFrame: ${String(found)}`);
  if (found !== 'function') {
    console.error(`FAIL: ${binary} did not load its web extension`);
    process.exitCode = 1;
  }
} finally {
  await app.quit();
}
