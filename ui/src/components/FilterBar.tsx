import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import IconButton from '@mui/material/IconButton';
import InputAdornment from '@mui/material/InputAdornment';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import CloseIcon from '@mui/icons-material/Close';
import SearchIcon from '@mui/icons-material/Search';
import { formatCount } from '../lib/format';

export interface FilterBarProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  resultCount?: number;
  totalCount?: number;
  right?: ReactNode;
}

export default function FilterBar({
  value,
  onChange,
  placeholder = 'Filter by name or path…',
  resultCount,
  totalCount,
  right,
}: FilterBarProps) {
  const showCount = typeof resultCount === 'number' && typeof totalCount === 'number';
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', gap: '12px', mb: '16px' }}>
      <TextField
        size="small"
        value={value}
        placeholder={placeholder}
        onChange={(e) => onChange(e.target.value)}
        sx={{ flex: 1, maxWidth: 480 }}
        slotProps={{
          input: {
            startAdornment: (
              <InputAdornment position="start">
                <SearchIcon sx={{ fontSize: 18, color: 'text.disabled' }} />
              </InputAdornment>
            ),
            endAdornment:
              value !== '' ? (
                <InputAdornment position="end">
                  <IconButton size="small" aria-label="Clear filter" onClick={() => onChange('')}>
                    <CloseIcon sx={{ fontSize: 16 }} />
                  </IconButton>
                </InputAdornment>
              ) : undefined,
          },
        }}
      />
      {showCount && (
        <Typography sx={{ fontSize: 12, color: 'text.secondary', whiteSpace: 'nowrap' }}>
          {value !== ''
            ? `${formatCount(resultCount)} of ${formatCount(totalCount)}`
            : `${formatCount(totalCount)} items`}
        </Typography>
      )}
      {right && <Box sx={{ ml: 'auto' }}>{right}</Box>}
    </Box>
  );
}
