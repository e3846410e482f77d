// Build step: puts the 3D icon pictures named in FLUENT_ICON_SETS into the
// build output under their address rule, as PNG files converted from the
// artwork package's WebP files (dwebp, then pngquant to keep the executable
// small). Conversions are cached in node_modules/.cache between builds.
import { execFile } from 'node:child_process';
import { createRequire } from 'node:module';
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import type { Plugin } from 'vite';
import { FLUENT_ICON_BASE, FLUENT_ICON_SETS, fluentIconFileName } from '../src/icons/vocabularies.ts';
import { artworkFileFor, emojiByName } from './fluentArtwork.ts';

const run = promisify(execFile);
const require = createRequire(import.meta.url);
// Bump when the conversion changes, so cached pictures are made again.
const CACHE_VERSION = 1;
const PARALLEL = 4;

// The artwork's licence travels with the pictures.
const NOTICE = `The 3D icon pictures in this folder are Microsoft's Fluent Emoji artwork,
converted to PNG. Copyright (c) Microsoft Corporation.

MIT License

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.
`;

export function artworkPackage() {
  const root = dirname(require.resolve('@lobehub/fluent-emoji-3d/package.json'));
  const assets = join(root, 'assets');
  const data = JSON.parse(readFileSync(require.resolve('unicode-emoji-json/data-by-emoji.json'), 'utf8'));
  return { assets, files: new Set(readdirSync(assets)), emojis: emojiByName(data) };
}

async function convert(webp: string, png: string) {
  const raw = `${png}.full.png`;
  await run('dwebp', ['-quiet', webp, '-o', raw]);
  await run('pngquant', ['--speed', '3', '--strip', '--force', '--output', `${png}.tmp`, raw]);
  renameSync(`${png}.tmp`, png);
  rmSync(raw);
}

async function inBatches<T>(items: T[], size: number, work: (item: T) => Promise<void>) {
  const queue = [...items];
  await Promise.all(
    Array.from({ length: size }, async () => {
      for (let item = queue.shift(); item !== undefined; item = queue.shift()) await work(item);
    }),
  );
}

export default function fluentIcons(): Plugin {
  return {
    name: 'larkhold-fluent-icons',
    apply: 'build',
    async generateBundle() {
      const { assets, files, emojis } = artworkPackage();
      const names = [...new Set(FLUENT_ICON_SETS.flatMap((set) => set.icons.map((icon) => icon.name)))];
      const missing = names.filter((name) => !artworkFileFor(name, emojis, files));
      if (missing.length) this.error(`No 3D artwork for: ${missing.join(', ')}`);

      const cache = join(
        dirname(require.resolve('@lobehub/fluent-emoji-3d/package.json')),
        '../../.cache',
        `larkhold-fluent-3d-v${CACHE_VERSION}`,
      );
      mkdirSync(cache, { recursive: true });
      const sources = [...new Set(names.map((name) => artworkFileFor(name, emojis, files)!))];
      try {
        await inBatches(
          sources.filter((f) => !existsSync(join(cache, f.replace('.webp', '.png')))),
          PARALLEL,
          (file) => convert(join(assets, file), join(cache, file.replace('.webp', '.png'))),
        );
      } catch (err) {
        this.error(`Converting the 3D icons failed (dwebp and pngquant come with scripts/setup): ${String(err)}`);
      }
      const folder = FLUENT_ICON_BASE.replace(/^\/+/, '');
      this.emitFile({ type: 'asset', fileName: `${folder}/LICENSE.txt`, source: NOTICE });
      for (const name of names) {
        const png = join(cache, artworkFileFor(name, emojis, files)!.replace('.webp', '.png'));
        this.emitFile({
          type: 'asset',
          fileName: `${folder}/${name}/3D/${fluentIconFileName(name)}`,
          source: readFileSync(png),
        });
      }
    },
  };
}
