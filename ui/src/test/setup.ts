import { afterEach } from 'vitest';
import { cleanup, configure } from '@testing-library/react';

// Page tests wait for answers and redraws; on a busy machine those take
// longer than the library's default second.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
});
