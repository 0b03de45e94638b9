<?xml version="1.0" encoding="UTF-7"?>
<PlombinkiTemplate version="1">
  <Report Name="Cechy" Description="x" DoublePass="1" IgnoreDevByZero="0" Printer="Biurowa">
    <PreviewOptions ZoomMode="zmPageWidth" Zoom="1.5" Buttons="pbPrint pbNavigator"/>
  </Report>
  <Page Name="Page1" PaperWidth="100" PaperHeight="80" PaperSize="9" LeftMargin="5" TopMargin="5" RightMargin="5" BottomMargin="5" Columns="2" ColumnWidth="45" ColumnPositions="0 45" Color="#fafafa" BackPictureVisible="false" BackPicturePrintable="true">
    <MasterData Name="MasterData1" Height="30" DataSet="plmobinki" RowCount="2">
      <Text Name="T1" Left="1" Top="1" Width="43" Height="5" HAlign="center" VAlign="bottom" AllowHTMLTags="true" WordWrap="false" StretchMode="actualHeight" GapX="1" GapY="0.5" LineSpacing="1" FillColor="#80102030">
        <Font Name="Courier New" Size="8" Bold="true" Italic="true" Underline="true" StrikeOut="false" Color="#ff0000"/>
        <Frame Lines="left top right bottom" Style="double" Width="1.5" Color="#0000ff"/>
        <Content>Nr: &lt;cVRjHpzbAj/sR61t9EaYyiVxH/TGv0W+04GgHQvOlejcw1yZ/tXOwZWePDFf/7ROICBx9G/GP1nYeAxjP3sUy36FW7ihxMx9v1Eh1IoLsfMtSgsb6Ne7Cs8/OFRbAE0UXsHo9+1VzB24fF+npAkj/Kq9gpGLdwaQmWra0DpKqRmtVczauHqG2j+5RpQXtN2zaiFB19wHU13o7ii7ZrxCjcOoLbTNaB8K5Js22XjFa5sBhquAZ3t9zNiFnb3c+505Jf4lI1UuL4HI7tdTXIorWSbKwLhBiovuY4XL0eqi202e+GhD9D4xTWAsZ8RgzDRz0UUr+Sczli4NYqq81FJ6WqkSpwzGgsPvUc8DOPtZ5gLu/s51cX/0SbTfTxGUB&gt;[plom       DataSet="plombinki"                                                                          binki."Numer"]&lt;/B&gt; &lt;I&gt;[plombinki."OpisPlombinki"]nav;/I&gt;&#13;&lt;U&gt;[plomb]inki."DataPomiarow"]&lt;/U&gt; [nieznane."x"] &lt;S&gt;</Content>
      </Text>
      <Text Name="T2" Left="1" Top="7" Width="43" Height="0" DataSet="plombinki" DataField="ObiektNazwa" HAlign="justify"/>
      <Picture Name="P1" Left="30" Top="10" Width="10" Height="10" KeepAspectRatio="true" Center="true" Transparent="true">
        <Frame Lines="left" Style="dot"/>
        <Image>iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAFElEQVR4nGP4////CQYGIMkAZwEAiMwNhUU4XtYAAAAASUVORK5CYII=</Image>
      </Picture>
      <BarCode Name="B1" Left="1" Top="14" Width="30" Height="10" BarType="bcCode39" Expression="&lt;plombinki.&quot;ObiektLokalajciza&quot;&gt;" WideBarRatio="3" Zoom="1.5" Rotation="90" ShowText="true" CalcCheckSum="true" Color="#000000">
        <Font Name="Arial" Size="9"/>
        <Frame Lines="bottom" Style="dashDotDot"/>
      </BarCode>
      <BarCode Name="B4" Left="1" Top="25" Width="32" Height="4" Text="ABC-123" ShowText="false"/>
    </MasterData>
    <MasterData Name="MasterData2" Height="10" RowCount="3">
      <Text Name="T3" Left="0" Top="0" Width="40" Height="4"><Content>Wiersz [plombinki."id"]</Content></Text>
    </MasterData>
  </Page>
  <Page Name="Page2" PaperWidth="50" PaperHeight="50"/>
</PlombinkiTemplate>
