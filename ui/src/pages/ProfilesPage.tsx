import PagePlaceholder from './PagePlaceholder';

export default function ProfilesPage() {
  return <PagePlaceholder title="Profiles" />;
}
