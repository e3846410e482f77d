import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const here = path.dirname(fileURLToPath(import.meta.url));
const pages = path.join(here, 'src/pages');

// A page's private folder (pages/X/) belongs to pages/X.tsx, its test and the
// folder itself; nothing else imports from it, another page least of all.
const pageFolders = readdirSync(pages, { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
const privateFolderZones = pageFolders.map((page) => ({
  target: [
    path.join(here, 'src/!(pages)/**'),
    path.join(here, 'src/*.@(ts|tsx)'),
    path.join(pages, `!(${page}|${page}.test).@(ts|tsx)`),
    path.join(pages, `!(${page})/**`),
  ],
  from: path.join(pages, page),
  message: `pages/${page}/ is private to ${page}; move what others need to components/, hooks/ or lib/.`,
}));

export default defineConfig([
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    // The classic two rules only: the React Compiler's rules (refs, set-state-in-effect, …) judge code for a compiler this app does not use.
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': ['error', { additionalHooks: '^useSlicedMemo$' }],
    },
  },
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'import-x': importX },
    settings: {
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js', '.json'] })],
    },
    rules: {
      'import-x/no-restricted-paths': ['error', { zones: privateFolderZones }],
      // Pages move by the route table (routePaths.ts), never by a written path.
      'no-restricted-syntax': [
        'error',
        {
          selector:
            "CallExpression[callee.name='navigate'] > :matches(Literal[raw=/^['\"]/], TemplateLiteral).arguments:first-child",
          message: 'Navigate by ROUTE.x from routePaths.ts.',
        },
      ],
    },
  },
]);
