import { describe, expect, it } from 'vitest';
import type { TemplateFolderNode } from '../../types/templates';
import { addExtension, addPreset, addSubfolder, countFolders, removeFolder, replaceFolder } from './templateFolders';

const node = (id: string, subfolders: TemplateFolderNode[] = []): TemplateFolderNode => ({
  id,
  name: id.toUpperCase(),
  emoji: '📁',
  color: '#000000',
  extensions: [],
  subfolders,
});

describe('the extension field', () => {
  it.each([
    [[], ' .PDF', ['pdf']],
    [[], 'Pdf', ['pdf']],
    [['pdf'], 'pdf', ['pdf']],
    [['pdf'], '.pdf', ['pdf']],
    [[], '..tar', ['.tar']],
    [[], '   ', []],
    [[], '.', []],
    [['a'], 'JPG ', ['a', 'jpg']],
  ])('%j + %j → %j', (list, text, want) => {
    expect(addExtension(list, text)).toEqual(want);
  });

  it('adds a preset after the existing extensions, without repeats', () => {
    expect(addPreset(['png', 'svg'], ['jpg', 'JPEG', 'png'])).toEqual(['png', 'svg', 'jpg', 'jpeg']);
  });
});

describe('folder tree edits', () => {
  const tree = [node('a', [node('a1'), node('a2', [node('a2x')])]), node('b')];

  it('counts folders at every depth', () => {
    expect(countFolders(tree)).toBe(5);
    expect(countFolders([])).toBe(0);
  });

  it('replaces, adds below and removes by id wherever the folder is', () => {
    const renamed = { ...node('a2x'), name: 'Deep' };
    expect(replaceFolder(tree, renamed)[0].subfolders[1].subfolders[0].name).toBe('Deep');
    const added = addSubfolder(tree, 'a2', node('new'));
    expect(added[0].subfolders[1].subfolders.map((f) => f.id)).toEqual(['a2x', 'new']);
    const removed = removeFolder(tree, 'a2');
    expect(countFolders(removed)).toBe(3);
    expect(removed[0].subfolders.map((f) => f.id)).toEqual(['a1']);
    expect(countFolders(tree)).toBe(5); // the input stays as it was
  });
});
