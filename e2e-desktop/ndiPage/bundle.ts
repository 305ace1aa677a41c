// Bundles the NDI harness into one classic script for executeScript.
import { join } from 'node:path';
import { build, type Rolldown } from 'vite';

let cached: Promise<string> | undefined;

export function ndiHarnessScript(): Promise<string> {
  cached ??= (async () => {
    const result = await build({
      configFile: false,
      logLevel: 'error',
      build: {
        write: false,
        minify: false,
        lib: { entry: join(import.meta.dirname, 'harness.ts'), formats: ['iife'], name: 'BarsmithNdiHarness', fileName: 'harness' },
      },
    });
    const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
    const chunk = outputs[0]!.output.find((item) => item.type === 'chunk');
    if (!chunk || chunk.type !== 'chunk') throw new Error('the harness bundle has no script');
    return chunk.code;
  })();
  return cached;
}
