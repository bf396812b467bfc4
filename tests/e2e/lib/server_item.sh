# One server of a test's server list, its gate on loopback:
#   e2e_server_item GROUP NAME PORT
e2e_server_item() {
  cat <<XML
    <TServerItem>
      <GroupName>$1</GroupName>
      <DisplayName>$2</DisplayName>
      <Host>127.0.0.1</Host>
      <Port>$3</Port>
    </TServerItem>
XML
}
