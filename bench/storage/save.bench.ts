// Median milliseconds of one `save` (the whole record serialised and written
// to localStorage, then the hub stamped) in Chromium, for a project without
// pictures and for one holding a 2 MB logo, and the refused write of a store
// that is full. Every edit of the editor ends in one such call.
import { withBenchPage } from '../browserPage';

const runs = 10;

await withBenchPage(async (page) => {
  // tsx names arrow functions through a helper the page does not have.
  await page.evaluate(`window.__name = (f) => f; import('/project/index.ts').then((m) => { window.__project = m; })`);
  const figures = await page.evaluate((runs) => {
    const project = (window as unknown as { __project: typeof import('../../frontend/project/index') }).__project;
    const median = (values: number[]) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
    const time = (label: string) => {
      const samples: number[] = [];
      for (let i = 0; i < runs; i += 1) {
        project.state.title = `RUN ${i}`;
        const start = performance.now();
        project.save();
        samples.push(performance.now() - start);
      }
      return [label, median(samples)] as const;
    };
    localStorage.clear();
    project.createProject('Bench');
    const rows = [time('no pictures')];

    // 2 MB of picture bytes as a base64 data URL (about 2.7 million characters).
    const base64 = 'A'.repeat(Math.ceil((2 * 1024 * 1024) / 3) * 4);
    project.state.overlays.push({ id: 1, type: 'image', name: 'logo.png', dataURL: `data:image/png;base64,${base64}`, x: 0.5, y: 0.7, scale: 0.15 } as never);
    rows.push(time('2 MB logo'));

    // A second copy does not fit beside the first in Chromium's 5 MB store: every write is refused.
    project.state.overlays.push({ ...project.state.overlays[0]!, id: 2 });
    project.state.overlays.push({ ...project.state.overlays[0]!, id: 3 });
    rows.push(time('three 2 MB logos, store full (refused)'));
    const refused = project.currentStoreWarning() !== null;
    project.showSplash();
    localStorage.clear();
    return { rows, refused };
  }, runs);
  console.log(`save, median of ${runs} (ms):`);
  for (const [label, ms] of figures.rows) console.log(`  ${label.padEnd(40)} ${ms.toFixed(2)}`);
  console.log(`  store refused the full project: ${figures.refused}`);
});
