// Median milliseconds of one `save` (the whole record serialised and written
// to localStorage, then the hub stamped) in Chromium, for a project without
// pictures and for one holding a 2 MB logo, and the refused write of a store
// that is full. Every edit of the editor ends in one such call. Then the same
// with the store's journal running, as the app runs it: the call itself, and
// the time until the journal has committed the write.
import { withBenchPage } from '../browserPage';

const runs = 10;

await withBenchPage(async (page) => {
  // tsx names arrow functions through a helper the page does not have.
  await page.evaluate(`window.__name = (f) => f; import('/project/index.ts').then((m) => { window.__project = m; })`);
  const figures = await page.evaluate(async (runs) => {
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
    const rows: (readonly [string, number])[] = [time('no pictures')];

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

    // As the app runs: every write also journalled. The journal's own work
    // on the page's thread is the copy its put makes of each record.
    await project.startStoreJournal();
    const put = IDBObjectStore.prototype.put;
    let putting = 0;
    IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore['put']>) {
      const start = performance.now();
      try {
        return put.apply(this, args);
      } finally {
        putting += performance.now() - start;
      }
    };
    const journalled = async (label: string) => {
      const calls: number[] = [];
      const puts: number[] = [];
      const committed: number[] = [];
      for (let i = 0; i < runs; i += 1) {
        project.state.title = `JOURNALLED ${i}`;
        putting = 0;
        const start = performance.now();
        project.save();
        calls.push(performance.now() - start);
        await project.journalSettled();
        committed.push(performance.now() - start);
        puts.push(putting);
      }
      rows.push([`${label}, with the journal`, median(calls)] as const);
      rows.push(['  + the journal\'s copy (on the page\'s thread)', median(puts)] as const);
      rows.push(['  until the journal holds it', median(committed)] as const);
    };
    project.createProject('Journalled');
    await journalled('no pictures');
    project.state.overlays.push({ id: 1, type: 'image', name: 'logo.png', dataURL: `data:image/png;base64,${base64}`, x: 0.5, y: 0.7, scale: 0.15 } as never);
    await journalled('2 MB logo');
    project.showSplash();
    IDBObjectStore.prototype.put = put;
    localStorage.clear();
    return { rows, refused };
  }, runs);
  console.log(`save, median of ${runs} (ms):`);
  for (const [label, ms] of figures.rows) console.log(`  ${label.padEnd(40)} ${ms.toFixed(2)}`);
  console.log(`  store refused the full project: ${figures.refused}`);
});
