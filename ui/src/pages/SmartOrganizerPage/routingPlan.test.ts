import { describe, expect, it } from 'vitest';
import type { FileEntry } from '../../types/native';
import type { FolderTemplate, TemplateFolderNode } from '../../types/templates';
import { countBy, planRoutingPreview, rankTemplates, templateMatchScore } from './routingPlan';

const file = (name: string, size = 1): FileEntry => {
  const ext = name.includes('.') ? name.split('.').pop()! : '';
  return {
    path: `/src/${name}`,
    name,
    size,
    extension: ext,
    category: 'document',
    modified: 0,
    created: 0,
    is_temp: false,
  };
};
const folder = (name: string, extensions: string[], subfolders: TemplateFolderNode[] = []): TemplateFolderNode => ({
  id: name,
  name,
  emoji: '📁',
  color: '#000000',
  extensions,
  subfolders,
});
const template = (id: string, folders: TemplateFolderNode[]): FolderTemplate => ({
  id,
  name: id,
  emoji: '📁',
  color: '#000000',
  is_builtin: false,
  folders,
});

describe('templateMatchScore', () => {
  const pdfs = template('pdf', [folder('Docs', ['pdf'])]);
  const both = template('both', [folder('Docs', ['PDF']), folder('Music', [], [folder('Songs', ['mp3'])])]);
  const dotted = template('dotted', [folder('Docs', ['.pdf'])]);
  const threePdfOneMp3 = [file('a.pdf'), file('b.pdf'), file('c.PDF'), file('d.mp3')];

  it.each([
    [pdfs, threePdfOneMp3, 75],
    [both, threePdfOneMp3, 100],
    [dotted, threePdfOneMp3, 0],
    [pdfs, [], 0],
    [pdfs, [file('a.pdf'), ...Array.from({ length: 7 }, (_, i) => file(`x${i}.txt`))], 13], // 12.5 goes up
    [pdfs, [file('a.pdf'), file('b.pdf'), ...Array.from({ length: 6 }, (_, i) => file(`x${i}.txt`))], 25],
    // 57.5 exactly: halves go up, although 23 / 40 * 100 is 57.49999… in floating point.
    [
      pdfs,
      [
        ...Array.from({ length: 23 }, (_, i) => file(`p${i}.pdf`)),
        ...Array.from({ length: 17 }, (_, i) => file(`t${i}.txt`)),
      ],
      58,
    ],
    [
      pdfs,
      [
        ...Array.from({ length: 2 }, (_, i) => file(`p${i}.pdf`)),
        ...Array.from({ length: 1 }, (_, i) => file(`t${i}.txt`)),
      ],
      67,
    ],
  ])('template %# scores %j', (t, files, score) => {
    expect(templateMatchScore(t, files)).toBe(score);
  });

  it('ranks the best first and keeps store order among equals', () => {
    const other = template('other', [folder('Docs', ['pdf'])]);
    expect(rankTemplates([pdfs, other, both], threePdfOneMp3).map((r) => r.template.id)).toEqual([
      'both',
      'pdf',
      'other',
    ]);
  });
});

describe('planRoutingPreview', () => {
  it('lets a top-level folder claim before a later branch: A, not B/C', () => {
    const t = template('t', [folder('A', ['pdf']), folder('B', [], [folder('C', ['pdf'])])]);
    const plan = planRoutingPreview([file('a.pdf'), file('b.pdf')], t);
    expect(plan.groups.map((g) => [g.folderRelPath, g.files.length])).toEqual([['A', 2]]);
  });

  it("lets a folder's own subfolder claim first: A/X, not A", () => {
    const t = template('t', [folder('A', ['pdf'], [folder('X', ['PDF'])])]);
    const plan = planRoutingPreview([file('a.pdf')], t);
    expect(plan.groups).toMatchObject([{ folderName: 'X', folderRelPath: 'A/X', extensions: ['PDF'] }]);
  });

  it('groups by folder, most files first, ties in order of first file; the rest unmatched', () => {
    const t = template('t', [folder('Docs', ['pdf']), folder('Music', ['mp3']), folder('Text', ['txt'])]);
    const files = [
      file('1.mp3', 5),
      file('a.pdf', 1),
      file('2.mp3', 7),
      file('b.pdf', 2),
      file('c.txt'),
      file('x.zip'),
      file('README'),
    ];
    const plan = planRoutingPreview(files, t);
    expect(plan.groups.map((g) => [g.folderName, g.files.length, g.totalSize])).toEqual([
      ['Music', 2, 12],
      ['Docs', 2, 3],
      ['Text', 1, 1],
    ]);
    expect(plan.unmatched.map((f) => f.name)).toEqual(['x.zip', 'README']);
  });
});

describe('countBy', () => {
  it('counts most frequent first, ties in order of first appearance', () => {
    expect(countBy(['b', 'a', 'a', 'c', 'b', 'd'], (x) => x)).toEqual([
      ['b', 2],
      ['a', 2],
      ['c', 1],
      ['d', 1],
    ]);
  });
});
