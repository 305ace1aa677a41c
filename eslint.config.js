// Lint for the TypeScript sources: the recommended rules, one naming style
// for variables and constants, and the folder boundaries of the front end.
import fs from 'node:fs';
import path from 'node:path';
import js from '@eslint/js';
import tseslint from 'typescript-eslint';

const root = import.meta.dirname;
const frontend = path.join(root, 'frontend');
// The front end's folders. Code outside one imports it only through its
// index.ts (a sub-folder with an index.ts of its own, such as export/zip, is a
// module of its own); test code may also use its testing/ helpers. A folder
// that does not publish an index.ts yet is not checked.
const guardedFolders = ['render', 'project', 'editor', 'export', 'ndi', 'host'];

function isTestCode(file) {
  const rel = path.relative(root, file).split(path.sep);
  return file.endsWith('.test.ts') || ['e2e', 'e2e-desktop', 'bench'].includes(rel[0]) || rel.includes('testing');
}

const folderBoundaries = {
  meta: {
    type: 'problem',
    docs: { description: 'Import another front-end folder only through its index.ts' },
    messages: { throughIndex: "Import frontend/{{folder}} through its index.ts, not '{{source}}'." },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    function check(node) {
      const source = node.source?.value;
      if (typeof source !== 'string' || !source.startsWith('.')) return;
      const target = path.resolve(path.dirname(file), source);
      const inFrontend = path.relative(frontend, target).split(path.sep);
      const folder = inFrontend[0];
      if (!guardedFolders.includes(folder)) return;
      const folderPath = path.join(frontend, folder);
      if (!path.relative(folderPath, file).startsWith('..')) return;
      if (!fs.existsSync(path.join(folderPath, 'index.ts'))) return;
      const inner = inFrontend.slice(1);
      const last = inner.at(-1)?.replace(/\.ts$/, '');
      if (inner.length === 0 || last === 'index') return;
      if (inner.includes('testing') && isTestCode(file)) return;
      context.report({ node: node.source, messageId: 'throughIndex', data: { folder, source } });
    }
    return { ImportDeclaration: check, ExportNamedDeclaration: check, ExportAllDeclaration: check };
  },
};

export default tseslint.config(
  { ignores: ['dist/**', 'build/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.ts'],
    plugins: { barsmith: { rules: { 'folder-boundaries': folderBoundaries } } },
    rules: {
      'barsmith/folder-boundaries': 'error',
      // Constants are named like every other variable (cardDefaults, sansStack,
      // maxCardSide); one- and two-letter capitals are the geometry's names (W, H, M, CW).
      // Destructured names follow their source (a class taken from a module, say).
      '@typescript-eslint/naming-convention': ['error',
        { selector: 'variable', format: ['camelCase'] },
        { selector: 'variable', filter: { regex: '^[A-Z][A-Z0-9]?$', match: true }, format: null },
        { selector: 'variable', modifiers: ['destructured'], format: null },
      ],
      // A leading underscore marks a name that is there only to be skipped.
      '@typescript-eslint/no-unused-vars': ['error', {
        argsIgnorePattern: '^_', varsIgnorePattern: '^_', ignoreRestSiblings: true,
      }],
    },
  },
  {
    // The ZIP writer still names its format constants in capitals; they move
    // to the shared style with that writer's next change.
    files: ['frontend/export/zip/**'],
    rules: { '@typescript-eslint/naming-convention': 'off' },
  },
);
