import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import FormControl from '@mui/material/FormControl';
import FormControlLabel from '@mui/material/FormControlLabel';
import InputLabel from '@mui/material/InputLabel';
import MenuItem from '@mui/material/MenuItem';
import Select from '@mui/material/Select';
import Switch from '@mui/material/Switch';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { categoryColor, formatCount } from '../../lib/format';
import { textOnTint } from '../../theme/contrast';
import type { RenameRule } from '../../types/native';
import { RENAME_CATEGORIES, RULE_SWITCHES, setSwitch, type CategoryFiles, type RenameCategory } from './renameRules';

function CategoryOption({ category, count }: { category: string; count: number | undefined }) {
  const color = categoryColor(category);
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
      <Chip
        size="small"
        label={category}
        sx={(t) => ({ color: textOnTint(color, t.palette.mode, 0.2), bgcolor: `${color}33`, border: 'none' })}
      />
      {count !== undefined && (
        <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>{formatCount(count)} files</Typography>
      )}
    </Box>
  );
}

export interface RenameOptionsProps {
  category: RenameCategory;
  onCategory: (category: RenameCategory) => void;
  /** Undefined while the scan is still being sorted into categories. */
  counts: Record<RenameCategory, CategoryFiles> | undefined;
  rule: RenameRule;
  onRule: (rule: RenameRule) => void;
}

export default function RenameOptions({ category, onCategory, counts, rule, onRule }: RenameOptionsProps) {
  const text = (field: 'seq_prefix' | 'custom_prefix' | 'custom_suffix') => ({
    id: `rename-${field}`,
    value: rule[field],
    onChange: (e: React.ChangeEvent<HTMLInputElement>) => onRule({ ...rule, [field]: e.target.value }),
  });
  return (
    <Card sx={{ p: 2, flex: '0 0 auto', width: { xs: 300, lg: 320 } }}>
      <Typography sx={{ fontSize: 15, fontWeight: 600, mb: 2 }}>Options</Typography>
      <FormControl fullWidth size="small" sx={{ mb: 2 }}>
        <InputLabel id="rename-category">File Category</InputLabel>
        <Select
          labelId="rename-category"
          label="File Category"
          value={category}
          onChange={(e) => onCategory(e.target.value as RenameCategory)}
        >
          {RENAME_CATEGORIES.map((c) => (
            <MenuItem key={c} value={c}>
              <CategoryOption category={c} count={counts?.[c].count} />
            </MenuItem>
          ))}
        </Select>
      </FormControl>
      <Box sx={{ display: 'flex', flexDirection: 'column' }}>
        {RULE_SWITCHES.map(({ field, label }) => (
          <FormControlLabel
            key={field}
            sx={{ ml: 0, gap: 1 }}
            label={<Typography sx={{ fontSize: 13, whiteSpace: 'nowrap' }}>{label}</Typography>}
            control={
              <Switch
                size="small"
                checked={rule[field]}
                onChange={(e) => onRule(setSwitch(rule, field, e.target.checked))}
              />
            }
          />
        ))}
      </Box>
      {rule.sequential && <TextField label="Prefix" size="small" fullWidth sx={{ mt: 2 }} {...text('seq_prefix')} />}
      <Box sx={{ display: 'flex', gap: 1, mt: 2 }}>
        <TextField label="Prefix" size="small" {...text('custom_prefix')} />
        <TextField label="Suffix" size="small" {...text('custom_suffix')} />
      </Box>
    </Card>
  );
}
