import { createServer, type ViteDevServer } from 'vite';
import type { Server } from 'node:http';
import type { TestProject } from 'vitest/node';
import { serveDist } from './distServer';

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string;
    /** The built app (dist/), served as files. */
    distUrl: string;
  }
}

let server: ViteDevServer | undefined;
let dist: Server | undefined;

export async function setup(project: TestProject): Promise<void> {
  server = await createServer({ configFile: 'vite.config.ts', server: { port: 0, host: '127.0.0.1' }, logLevel: 'error' });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('dev server has no port');
  project.provide('baseUrl', `http://127.0.0.1:${address.port}`);
  const served = await serveDist();
  dist = served.server;
  project.provide('distUrl', served.url);
}

export async function teardown(): Promise<void> {
  await server?.close();
  await new Promise((resolve) => (dist ? dist.close(resolve) : resolve(undefined)));
}
