import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import type { SxProps, Theme } from '@mui/material/styles';
import ImageOutlined from '@mui/icons-material/ImageOutlined';
import type { IconSource } from '../icons/vocabularies';

/** The choice between an emoji, a 3D icon and the user's own picture. */
export default function IconSourceToggle({
  value,
  onChange,
  sx,
}: {
  value: IconSource;
  onChange: (source: IconSource) => void;
  sx?: SxProps<Theme>;
}) {
  return (
    <ToggleButtonGroup
      exclusive
      size="small"
      value={value}
      onChange={(_, v: IconSource | null) => v && onChange(v)}
      sx={sx}
    >
      <ToggleButton value="emoji">😀&nbsp;Emoji</ToggleButton>
      <ToggleButton value="3d">✨&nbsp;3D Premium</ToggleButton>
      <ToggleButton value="custom">
        <ImageOutlined sx={{ fontSize: 18, mr: 0.75 }} />
        Custom
      </ToggleButton>
    </ToggleButtonGroup>
  );
}
