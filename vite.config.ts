import { defineConfig } from 'vite';

// The app is one document; the dev server also serves developer pages (the
// gallery) from the same root, but only index.html is built and embedded.
export default defineConfig({
  root: 'frontend',
  base: '/',
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    // Fonts go inside the style sheet (the app fetches nothing, not even
    // from its own origin, beyond its three files); nothing else is inlined.
    assetsInlineLimit: (file: string) => file.endsWith('.woff2'),
    modulePreload: false,
  },
  server: { host: '127.0.0.1', strictPort: false },
});
