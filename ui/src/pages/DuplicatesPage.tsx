import PagePlaceholder from './PagePlaceholder';

export default function DuplicatesPage() {
  return <PagePlaceholder title="Duplicates" />;
}
