import { describe, expect, it } from 'vitest';
import type { FileEntry } from '../../types/native';
import {
  categoryEmoji,
  destinationProblem,
  moveDestination,
  newNameProblem,
  remainingFiles,
  renameDestination,
  shortcutPath,
} from './inboxRules';

function file(path: string, category = 'other'): FileEntry {
  const name = path.split('/').at(-1)!;
  return { path, name, size: 1, extension: '', category, modified: 0, created: 0, is_temp: false };
}

describe('destinations', () => {
  const report = file('/home/me/Downloads/report 1.pdf');

  it.each([
    ['/home/me/Work', '/home/me/Work/report 1.pdf'],
    ['/home/me/Work/', '/home/me/Work/report 1.pdf'],
    // Only one trailing separator is dropped.
    ['/home/me/Work//', '/home/me/Work//report 1.pdf'],
    ['/', '/report 1.pdf'],
  ])('moving to %j targets %s', (destination, target) => {
    expect(moveDestination(report, destination)).toBe(target);
  });

  it('keeps a backslash as part of a name', () => {
    const f = file('/home/me/x\\y.txt');
    expect(moveDestination(f, 'D:\\Work\\')).toBe('D:\\Work\\/x\\y.txt');
    expect(renameDestination(f, 'b.txt')).toBe('/home/me/b.txt');
    expect(shortcutPath('/home/me\\', 'Downloads')).toBe('/home/me\\/Downloads');
  });

  it.each([
    ['report 2.pdf', '/home/me/Downloads/report 2.pdf'],
    ['.hidden', '/home/me/Downloads/.hidden'],
  ])('renaming to %j targets %s', (name, target) => {
    expect(renameDestination(report, name)).toBe(target);
  });

  it.each([
    ['/home/me', 'Downloads', '/home/me/Downloads'],
    ['/', 'Desktop', '/Desktop'],
  ])('the shortcut below %s to %s is %s', (home, name, path) => {
    expect(shortcutPath(home, name)).toBe(path);
  });
});

describe('input checks', () => {
  it.each([
    ['', ''],
    ['/home/me/Work', null],
    ['Work', 'Enter a full path that starts with /'],
    ['~/Work', 'Enter a full path that starts with /'],
  ])('destination %j: %j', (destination, problem) => {
    expect(destinationProblem(destination)).toBe(problem);
  });

  it.each([
    ['', ''],
    ['a.txt', ''],
    ['b.txt', null],
    ['A.txt', null],
    ['sub/b.txt', 'A name cannot contain /'],
    ['..', 'Choose another name'],
    ['back\\slash', null],
  ])('new name %j for a.txt: %j', (name, problem) => {
    expect(newNameProblem(name, 'a.txt')).toBe(problem);
  });
});

describe('triage order', () => {
  it('keeps the files not handled, in list order', () => {
    const files = [file('/d/1'), file('/d/2'), file('/d/3')];
    expect(remainingFiles(files, new Set(['/d/2'])).map((f) => f.path)).toEqual(['/d/1', '/d/3']);
    expect(remainingFiles(files, new Set(files.map((f) => f.path)))).toEqual([]);
  });

  it.each([
    ['image', '🖼️'],
    ['video', '🎬'],
    ['audio', '🎵'],
    ['document', '📄'],
    ['archive', '📦'],
    ['other', '📁'],
  ])('a %s file shows %s', (category, emoji) => {
    expect(categoryEmoji(category)).toBe(emoji);
  });
});
