import { describe, it } from 'vitest';
import { scanResult } from '../../test/renderApp';
import { expectSlicedLikeOneGo, SCANNED_FILES } from '../../test/sliced';
import { tempFiles, tempFilesJob } from './tempFiles';

describe('temporary files worked out in slices', () => {
  it('equal the one-go result, without the trashed ones', () => {
    const scan = scanResult({ files: SCANNED_FILES });
    const trashed = new Set([SCANNED_FILES[4].path, SCANNED_FILES[10].path]);
    expectSlicedLikeOneGo(tempFilesJob(scan, trashed), tempFiles(scan, trashed));
  });
});
