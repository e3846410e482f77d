import { describe, expect, it } from 'vitest';
import { isAbsolute, joinPath, lastNamedPiece, lastPiece, parentOf } from './posixPath';

describe('POSIX path pieces', () => {
  // path, last piece, last named piece, parent
  it.each<[string, string, string, string | null]>([
    ['/home/me/a.txt', 'a.txt', 'a.txt', '/home/me'],
    // A backslash is an ordinary character of a name.
    ['/a/x\\y.txt', 'x\\y.txt', 'x\\y.txt', '/a'],
    ['C:\\Users\\me', 'C:\\Users\\me', 'C:\\Users\\me', null],
    ['/home/me/trailing/', '', 'trailing', '/home/me/trailing'],
    ['/top', 'top', 'top', '/'],
    ['/', '', '/', '/'],
    ['plain.txt', 'plain.txt', 'plain.txt', null],
    ['', '', '', null],
  ])('%j', (path, last, named, parent) => {
    expect(lastPiece(path)).toBe(last);
    expect(lastNamedPiece(path)).toBe(named);
    expect(parentOf(path)).toBe(parent);
  });

  it.each([
    ['', 'PDFs', 'PDFs'],
    ['/home/me/Files', 'PDFs', '/home/me/Files/PDFs'],
    ['/home/me/Files/', 'PDFs', '/home/me/Files/PDFs'],
    ['/', 'etc', '/etc'],
    ['/home/me\\', 'x', '/home/me\\/x'],
  ])('joins %j and %j as %j', (base, name, path) => {
    expect(joinPath(base, name)).toBe(path);
  });

  it.each([
    ['/home', true],
    ['Pictures/Camera Roll', false],
    ['~/x', false],
    ['', false],
  ])('%j is absolute: %s', (path, absolute) => {
    expect(isAbsolute(path)).toBe(absolute);
  });
});
