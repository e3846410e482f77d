import { useRef } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import ImageOutlined from '@mui/icons-material/ImageOutlined';

export const IMAGE_TYPES = 'image/png,image/jpeg,image/webp';

export interface UploadBoxProps {
  /** The chosen picture's name and preview address, or null. */
  image: { name: string; url: string } | null;
  hint: string;
  onPick: (bytes: number[], name: string, type: string) => void;
  onRemove: () => void;
  onReadError?: () => void;
}

/** A dashed box to choose an own picture, or showing the chosen one. */
export default function UploadBox({ image, hint, onPick, onRemove, onReadError }: UploadBoxProps) {
  const input = useRef<HTMLInputElement>(null);
  const onFile = async (file: File | undefined) => {
    if (!file) return;
    try {
      onPick(Array.from(new Uint8Array(await file.arrayBuffer())), file.name, file.type);
    } catch {
      onReadError?.();
    } finally {
      // The same file may be chosen again.
      if (input.current) input.current.value = '';
    }
  };
  return (
    <Box
      sx={{
        border: '1.5px dashed',
        borderColor: 'divider',
        borderRadius: '12px',
        p: 2,
        display: 'flex',
        alignItems: 'center',
        gap: 2,
      }}
    >
      <input
        ref={input}
        type="file"
        accept={IMAGE_TYPES}
        hidden
        data-testid="upload-input"
        onChange={(e) => void onFile(e.target.files?.[0])}
      />
      {image ? (
        <>
          <img src={image.url} alt="" style={{ width: 56, height: 56, objectFit: 'contain', borderRadius: 8 }} />
          <Box sx={{ flex: 1, minWidth: 0 }}>
            <Typography sx={{ fontWeight: 600, fontSize: 13 }} noWrap>
              {image.name}
            </Typography>
            <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>Custom image · ready to apply</Typography>
          </Box>
          <Button variant="outlined" size="small" onClick={onRemove}>
            Remove
          </Button>
        </>
      ) : (
        <>
          <ImageOutlined sx={{ fontSize: 36, color: 'text.disabled' }} />
          <Box sx={{ flex: 1, minWidth: 0 }}>
            <Typography sx={{ fontWeight: 600, fontSize: 13 }}>Upload your own image</Typography>
            <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>{hint}</Typography>
          </Box>
          <Button variant="outlined" size="small" onClick={() => input.current?.click()}>
            Browse
          </Button>
        </>
      )}
    </Box>
  );
}
