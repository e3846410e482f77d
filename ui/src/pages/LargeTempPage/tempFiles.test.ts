import { describe, it } from 'vitest';
import { scanResult } from '../../test/renderApp';
import { expectSlicedToEqual, SCANNED_FILES } from '../../test/sliced';
import { tempFilesJob } from './tempFiles';

describe('temporary files worked out in slices', () => {
  it('are the temporary files of the scan in scan order, without the trashed ones', () => {
    const scan = scanResult({ files: SCANNED_FILES });
    const trashed = new Set([SCANNED_FILES[4].path, SCANNED_FILES[10].path]);
    const files = SCANNED_FILES.filter((f) => f.is_temp && !trashed.has(f.path));
    const size = files.reduce((sum, f) => sum + f.size, 0);
    expectSlicedToEqual(tempFilesJob(scan, trashed), { files, size });
  });
});
