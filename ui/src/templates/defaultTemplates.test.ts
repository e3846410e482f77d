import { describe, expect, it } from 'vitest';
import type { TemplateFolderNode } from '../types/templates';
import { DEFAULT_TEMPLATES } from './defaultTemplates';

function allNodes(nodes: TemplateFolderNode[]): TemplateFolderNode[] {
  return nodes.flatMap((n) => [n, ...allNodes(n.subfolders)]);
}

describe('DEFAULT_TEMPLATES', () => {
  it('lists the six built-ins in order', () => {
    expect(DEFAULT_TEMPLATES.map((t) => t.id)).toEqual([
      'documents',
      'personal',
      'work',
      'family',
      'student',
      'creative',
    ]);
    expect(DEFAULT_TEMPLATES.every((t) => t.is_builtin)).toBe(true);
  });

  it("draws Family's emoji as one joined family, not three people", () => {
    const family = DEFAULT_TEMPLATES.find((t) => t.id === 'family')!;
    expect(family.emoji).toBe('👨\u200d👩\u200d👧');
  });

  it('gives every folder a unique id, a colour and clean extensions', () => {
    const nodes = DEFAULT_TEMPLATES.flatMap((t) => allNodes(t.folders));
    expect(new Set(nodes.map((n) => n.id)).size).toBe(nodes.length);
    for (const n of nodes) {
      expect(n.color, n.id).toMatch(/^#[0-9a-f]{6}$/);
      expect(Object.keys(n), n.id).toEqual(['id', 'name', 'emoji', 'color', 'subfolders', 'extensions']);
      for (const ext of n.extensions) expect(ext, n.id).toMatch(/^[a-z0-9]+$/);
    }
  });

  it('lists two sets in order and never shares a list between folders', () => {
    const personal = DEFAULT_TEMPLATES[1].folders;
    const docs = personal.find((f) => f.id === 'personal-docs')!;
    expect(docs.extensions).toEqual(['pdf', 'docx', 'doc', 'rtf', 'odt']);
    const pictures = personal[0];
    expect(pictures.extensions).toEqual(pictures.subfolders[0].extensions);
    expect(pictures.extensions).not.toBe(pictures.subfolders[0].extensions);
  });
});
