// Exits 0 when this Node.js satisfies the range given as the only argument,
// in the subset of npm's range syntax that engines fields use:
// "^20.19.0 || >=22.12.0", "20 || >=22", ">=18 <21", "~20.1.0".
// Plain CommonJS without dependencies, so that an old Node.js can run it.
'use strict';
const parse = (v) => {
  const parts = v.replace(/^v/, '').split('.');
  return [0, 1, 2].map((i) => (parts[i] === undefined || /^[x*]$/i.test(parts[i]) ? null : Number(parts[i])));
};
const cmp = (a, b) => {
  for (let i = 0; i < 3; i++) if ((a[i] || 0) !== (b[i] || 0)) return (a[i] || 0) < (b[i] || 0) ? -1 : 1;
  return 0;
};
const have = parse(process.version);
const fits = (comparator) => {
  const m = /^(\^|~|>=|<=|>|<|=)?\s*v?([\dx*.]+)$/i.exec(comparator);
  if (!m) throw new Error(`cannot read the range part "${comparator}"`);
  const op = m[1] || '';
  const want = parse(m[2]);
  const c = cmp(have, want);
  switch (op) {
    case '>=': return c >= 0;
    case '>': return c > 0;
    case '<=': return c <= 0;
    case '<': return c < 0;
    case '^': return c >= 0 && (want[0] !== 0 ? have[0] === want[0] : have[1] === want[1]);
    case '~': return c >= 0 && have[0] === want[0] && (want[1] === null || have[1] === want[1]);
    default: // "20", "20.1", "20.1.3": equal on the parts given
      return want.every((w, i) => w === null || w === have[i]);
  }
};
const range = process.argv[2] || '';
process.exit(
  range
    .split('||')
    .map((set) => set.trim().split(/\s+/).filter(Boolean))
    .some((set) => set.length > 0 && set.every(fits))
    ? 0
    : 1,
);
