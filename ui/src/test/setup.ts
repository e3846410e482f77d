import { afterEach } from 'vitest';
import { cleanup, configure } from '@testing-library/react';

// Page tests wait for answers and redraws, and on a machine loaded three
// times over one of those can take tens of seconds. The wait is only a
// guard against a test that never gets there, never a measure of speed.
configure({ asyncUtilTimeout: 60_000 });

afterEach(() => {
  cleanup();
});
